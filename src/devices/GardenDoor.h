#pragma once
#include "devices/Device.h"
#include "player/PromptState.h"

namespace ld {

class Animator;

// The garden door, opened and closed with its own button while the player looks at anything
// tagged "gardenDoor".
class GardenDoor : public Device, public PromptState {
public:
    Ref<Object> gardenDoor;  // the button "gardendoor"
    Ref<Animator> doorAnim;

    std::string_view prompt_tag() const override { return "gardenDoor"; }
    bool stands_open() const override;

    void start() override;
    void update() override;
};

}  // namespace ld
