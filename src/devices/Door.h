#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "player/Takeable.h"

namespace ld {

class Animator;

// A hinged room door that swings away from the player: open towards the side of the handle the
// player stands nearer, closed again from either side. A locked door ignores every interaction.
class Door : public Component, public Takeable {
public:
    Ref<Object> player;
    Ref<Object> handle1;
    Ref<Object> handle2;
    bool locked = false;
    Ref<Animator> anim;  // fetched at start
    float handle1Dist = 0.0f;
    float handle2Dist = 0.0f;

    void InteractDoor();

    // "take": works the door and rattles it, locked or not.
    void on_take() override;
    int take_order() const override { return 0; }

    void start() override;
    void update() override;

private:
    void refresh_distances();
};

}  // namespace ld
