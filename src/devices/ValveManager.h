#pragma once
#include "devices/Device.h"

namespace ld {

class Animator;

// The exit's valve: stuck until the wrench frees it, then turned once. One of the five obstacles
// of the escape.
class ValveManager : public Device {
public:
    Ref<Animator> anim;      // fetched at start; trigger "start" turns it
    bool valveOpen = false;  // turned; read by the exit lever
    Ref<Object> valveBtn;    // the button "valveM"
    Ref<Object> wrenchBtn;   // the button "wrenchM"

    void start() override;
    void update() override;

private:
    bool locked = true;
};

}  // namespace ld
