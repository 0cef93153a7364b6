#pragma once
#include "devices/Device.h"

namespace ld {

// Something worked once with the plunger: it gurgles, and half a second later shows what it hid.
class Pumpable : public Device {
public:
    bool isActive = false;   // pumped
    Ref<Object> activedObj;  // shown 0.5 s after pumping
    Ref<Object> pumpBTN;     // the button "pump"

    // Shows activedObj.
    void OpenObjSet();

    void start() override;
    void update() override;
};

}  // namespace ld
