#pragma once
#include "devices/Device.h"
#include "threats/HideReset.h"

namespace ld {

class Camera;
class FirstPersonController;

// A hiding place: a locker, a bed, the bath or the car seat. Looked at from within 3 m, "hide"
// takes the player in (the walk off, the view through the hiding place's own camera, the hidden
// flag that the hunter reads) and pressed again brings the player out. A locker opens and shuts
// its door on the way; the others switch after their own delay.
class Hide : public Device, public HideReset {
public:
    Ref<FirstPersonController> playerMotor;  // found at start
    Ref<Camera> playerCamera;
    Ref<Object> hideCamera;  // inside this hiding place; off at start
    float hiderTime = 0.0f;  // seconds from the press to the switch, for all but lockers
    bool hide = false;       // the player is inside this hiding place
    bool proccess = true;    // ready for a press; false while switching
    float playerDist = 0.0f;

    void _Hide();
    void _NoHide();
    Task _HideLocker();
    Task _NOHideLocker();

    void ResetHiding() override;
    void start() override;
    void update() override;

private:
    // What the hiding place is, read from the object looked at when the player went in; the way
    // out is the same.
    enum class Kind { Silent, Locker, Bath, Car, Bed };
    static Kind kind_of(const Object& target);
    void play_switch_sound(bool in) const;
    // The view through the hiding place's camera, or the player's own.
    void view_inside(bool inside);
    // The end of a switch: the hidden flag, the walk and the look component's flag.
    void settle(bool inside);
    Animator* locker_door() const;
    void set_door(bool open) const;
    // A death while the player is on the way out calls the rest of the way off.
    bool leave_called_off();
    // The player is in another hiding place, or on the way into or out of one.
    bool player_busy_elsewhere() const;
    void trace_event(const char* event) const;

    Kind kind_ = Kind::Silent;
    SequenceId switch_;
};

}  // namespace ld
