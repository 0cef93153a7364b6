#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Contacts.h"

namespace ld {

// A trigger zone that puts the player back at a fixed point, facing the way it faced.
class ResetPosition : public Component, public TriggerHandler {
public:
    Ref<Object> playerResetTransform;
    Ref<Object> Player;

    void on_trigger_enter(Collider& other) override;
};

}  // namespace ld
