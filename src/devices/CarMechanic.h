#pragma once
#include "devices/Device.h"

namespace ld {

class Animator;

// The car door, opened and closed with the look component's car door button.
class CarMechanic : public Device {
public:
    Ref<Animator> anim;  // fetched at start, bool "open"

    void start() override;
    void update() override;
};

}  // namespace ld
