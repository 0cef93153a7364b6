#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Physics.h"

namespace ld {

// Opens the unlocked, closed door straight ahead of its eye point, then rests 1.5 s.
class DoorControll : public Component {
public:
    Ref<Object> eyePoint;

    void DoorControllerOn();
    bool resting() const noexcept { return doorOpener; }

    void update() override;

private:
    RaycastHit myRay;
    bool doorOpener = false;
};

}  // namespace ld
