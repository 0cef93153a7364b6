#pragma once
#include "devices/Device.h"

namespace ld {

class Animator;

// A wall lever that throws itself and the door it drives to the same position; the one named
// "leverD" drives the garage door.
class Lever : public Device {
public:
    Ref<Animator> anim;          // fetched at start, bool "open"
    Ref<Animator> dorrAnimator;  // the driven door, bool "open"
    Ref<Object> leverGBtn;       // the button "leverg"

    void start() override;
    void update() override;
};

}  // namespace ld
