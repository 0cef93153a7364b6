#pragma once
#include "devices/Device.h"

namespace ld {

class Crosshair;

// The crafting place of the crossbow: its arm, body and ammunition are laid on it one by one, in
// any order, and half a second after the third the assembled crossbow takes their place.
class CrossbowBluePrint : public Device {
public:
    Ref<Object> crossbow;                   // the assembled crossbow, hidden until made
    Ref<Object> bowAmmo, bowBody, bowArms;  // the laid parts
    Ref<Object> craftBtn;                   // the button "craft"
    Ref<Crosshair> crosshair;               // found at start; its "Craft" prompt is this device's

    // Puts the assembled crossbow in place of its parts.
    void OpenCrossbow();

    void start() override;
    void update() override;
};

}  // namespace ld
