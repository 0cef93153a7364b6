// A sound file as the game reads it: WAV (and Ogg, told apart by the first bytes).
#include "fuzz/FuzzTarget.h"
#include "platform/audio/AudioClip.h"

LD_FUZZ_TARGET(wav) {
    std::string error;
    ld::AudioClip::decode(data, size, error);
}
