#pragma once
#include "devices/Device.h"

namespace ld {

class Animator;

// The big case behind a card reader: the card unlocks it for good, then its door opens and
// closes, each move followed by 6 s in which the door cannot be worked (its sounds run that long).
class BigCase : public Device {
public:
    bool locked = true;
    Ref<Animator> doorAnim;  // the case door, bool "open"
    Ref<Object> entrance;    // the card reader
    Ref<Object> lockedText;
    Ref<Object> noLockedText;
    Ref<Object> cardBtn;  // the button "card"
    Ref<Object> caseBtn;  // the button "case"

    // Ends the door's rest.
    void Access_Opener();

    void start() override;
    void update() override;

private:
    bool access = true;
};

}  // namespace ld
