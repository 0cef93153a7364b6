#pragma once
#include "devices/Device.h"

namespace ld {

class Animator;

// The garden door, opened and closed with its own button while the player looks at anything
// tagged "gardenDoor".
class GardenDoor : public Device {
public:
    Ref<Object> gardenDoor;  // the button "gardendoor"
    Ref<Animator> doorAnim;

    void start() override;
    void update() override;
};

}  // namespace ld
