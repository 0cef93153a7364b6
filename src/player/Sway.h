#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ld {

// Lets the held items lag behind the view: offsets its object against the look input and eases
// back to its rest position.
class Sway : public Component {
public:
    float amount = 0.055f;
    float maxAmount = 0.09f;

    void start() override;
    void update() override;

private:
    float smooth = 3.0f;
    Vec3 def{0.0f};
};

}  // namespace ld
