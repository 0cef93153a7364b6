#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ld {

// A drawer that slides 0.3 m out along its local x and back in at 1 m/s; the flag that is set
// holds it at its end. A locked drawer never moves.
class Drawer : public Component {
public:
    bool open = false;
    bool close = false;
    bool locked = false;

    void start() override;
    void update() override;

private:
    Vec3 openVector{0.0f};
    Vec3 oldPos{0.0f};
};

}  // namespace ld
