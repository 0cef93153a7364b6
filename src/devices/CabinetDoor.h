#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "player/Takeable.h"

namespace ld {

class Animator;

// A cabinet or fridge door swung open and shut with "take" through its Animator's "open".
class CabinetDoor : public Component, public Takeable {
public:
    Ref<Animator> anim;  // fetched at start

    void Cabinet();

    // "take": swings the door with a cabinet's sound, or a fridge's on the one named "fridge".
    void on_take() override;
    int take_order() const override { return 2; }

    void start() override;
};

}  // namespace ld
