#pragma once
#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

namespace ld {

// How one playing sound is heard, worked out by the audio service for every back end alike.
struct VoiceParams {
    float gain = 1.0f;  // volume after distance, 0..1
    Vec3 direction =
        kForward;  // where it comes from in the listener's axes (+X right, +Z ahead); length 1
    float pitch = 1.0f;
    bool loop = false;
};

// Where voices go: a sound device, an offline mixer, or nowhere (keeping time only).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // False when no voice can be had now.
    virtual bool start(uint32_t voice, const Asset<AudioClip>& clip, const VoiceParams& params) = 0;
    virtual void update(uint32_t voice, const VoiceParams& params) = 0;
    virtual void stop(uint32_t voice) = 0;
    // False once a voice that does not loop has played out.
    virtual bool playing(uint32_t voice) const = 0;
    // Real seconds since the last call, for voices that no device plays.
    virtual void advance(double seconds) { (void)seconds; }
};

}  // namespace ld
