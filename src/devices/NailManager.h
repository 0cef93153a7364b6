#pragma once
#include "devices/Device.h"

namespace ld {

// The nails that hold the vent fan: each is unscrewed with the screwdriver, turns out and drops a
// second later; once four have dropped the fan shakes loose and falls.
class NailManager : public Device {
public:
    Ref<Object> fan;       // has an Animator with the trigger "start"
    Ref<Object> screwBtn;  // the button "screw"

    // Starts the drop of one unscrewed nail.
    void AddRb(Object* _nail);
    Task _AddRb(Ref<Object> _nail);
    // Lets the fan fall.
    void addRbFan();

    void start() override;
    void update() override;

private:
    Ref<Object> nail;  // the nail looked at last
    float nailsCount = 0.0f;
    bool fanBool = true;
};

}  // namespace ld
