#pragma once
#include "devices/Device.h"
#include "platform/physics/Contacts.h"
#include "threats/TrapReset.h"

namespace ld {

class Animator;
class CharacterController;
class Image;
class Morvek;

// A bear trap: the player who walks into it is held by the leg, bleeds and hears the heart beat,
// and works the jaws open by looking at the trap and holding "trap" while the shared circle fills.
// The opening animation frees the player at its last frame; the trap arms itself 2 s later.
class Trap : public Device, public TriggerHandler, public TrapReset {
public:
    bool isActive = false;  // armed: the next entry of the player catches
    Ref<Object> trapCircle;  // the hunter's: the escape circle all traps share
    bool playerisTrap = false;  // the player is caught in this trap; the crosshair reads it
    Ref<CharacterController> playerMotor;  // the capsule of the object tagged "Player"
    Ref<Object> blood;       // the hunter's blood2: the overlay all traps share
    Ref<Animator> anim;  // the trap's own: bool "open" springs it, false works it open
    Ref<Image> trapImage;  // the circle's image; its fill is the escape's progress
    Ref<Morvek> morvek;    // found at start

    // The opening animation's last frame: the player walks free, the trap re-arms in 2 s.
    void Player_No_Trap();
    // The day restart: frees a caught player and re-arms 2 s later.
    void Restart_Trap() override;
    void OpenIsActive();

    void on_trigger_enter(Collider& other) override;
    void start() override;
    void update() override;

private:
    // Another trap holds the player already: a stack of traps catches once.
    bool player_held_elsewhere() const;
    void stop_working();
    void free_player();
    void trace_event(const char* event) const;

    bool working_ = false;  // the jaws are being worked open this frame
    int quarters_ = 0;      // of the circle traced so far
};

}  // namespace ld
