#pragma once
#include "devices/Device.h"

namespace ld {

class AudioSource;

// The television: the tape goes in, then switching it on plays its 4.4 s scare, once (its scream
// quieter when the player has turned the jump scares off).
class TvJumpscare : public Device {
public:
    Ref<Object> tv1;      // the first screen picture
    Ref<Object> tv2;      // the second, at the scare's peak
    Ref<Object> tapeBtn;  // the button "tape"
    Ref<Object> tvBtn;    // the button "tv"
    Ref<AudioSource> myAudio;

    Task StartTvJumpscare();

    void start() override;
    void update() override;

private:
    bool tape = false;
    bool jumpscare = false;
};

}  // namespace ld
