#pragma once
#include "devices/Device.h"

namespace ld {

class Animator;

// The toilet door, opened and closed with its own button while the player looks at it.
class WcDoor : public Device {
public:
    Ref<Animator> anim;  // fetched at start
    Ref<Object> wcBTn;   // the button "wc"

    void start() override;
    void update() override;
};

}  // namespace ld
