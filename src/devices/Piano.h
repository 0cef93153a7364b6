#pragma once
#include "devices/Device.h"

namespace ld {

// The piano: a play sounds through the house and calls the hunter to where the player stands;
// it can be played again 2 s later.
class Piano : public Device {
public:
    bool isBreak = false;  // resting after a play
    Ref<Object> pianoBtn;  // the button "piano"

    // Ends the rest.
    void IsBreakOpener();

    void start() override;
    void update() override;
};

}  // namespace ld
