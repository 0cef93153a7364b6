#pragma once
#include "devices/Device.h"

namespace ld {

class Animator;

// The gear table: the three gears go on it one by one, in any order, and the third opens its box.
class GearManager : public Device {
public:
    Ref<Object> blue, red, yellow;  // the gears in place, shown as they are put on
    Ref<Animator> anim;             // the box, bool "open"
    Ref<Object> gearTakeBtn;        // the button "gearTake"

    void start() override;
    void update() override;

private:
    bool gearOpen = false;
};

}  // namespace ld
