#pragma once
#include "platform/core/Component.h"
#include "platform/physics/Contacts.h"

namespace ld {

// On each limb of the hunter's rag-doll: a blow that lands on a fallen limb reaches the hunter as
// if it had struck the standing hunter (the limbs have bodies of their own, so their contacts are
// theirs, not the hunter's).
class MorvekPart : public Component, public CollisionHandler {
public:
    void on_collision_enter(const Collision& collision) override;
};

}  // namespace ld
