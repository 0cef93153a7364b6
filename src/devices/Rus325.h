#pragma once
#include "devices/Device.h"

namespace ld {

class AudioSource;

// The radio: switched on, it plays for 8.7 s and calls the hunter to where the player stands.
class Rus325 : public Device {
public:
    bool isBreak = false;  // playing
    Ref<Object> rus325;    // the button "rus325"
    Ref<AudioSource> mySource;

    // Switches the radio off and makes it ready again.
    void IsBreakOpener();

    void start() override;
    void update() override;
};

}  // namespace ld
