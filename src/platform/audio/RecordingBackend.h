#pragma once
#include <unordered_map>

#include "platform/audio/AudioBackend.h"

namespace ld {

// Silent voices that keep time, so a sound ends when its clip would have: headless runs, CI, and
// a game without a sound device.
class RecordingBackend : public AudioBackend {
public:
    const char* name() const override { return "recording"; }
    bool start(uint32_t voice, const Asset<AudioClip>& clip, const VoiceParams& params) override;
    void update(uint32_t voice, const VoiceParams& params) override;
    void stop(uint32_t voice) override;
    bool playing(uint32_t voice) const override;
    void advance(double seconds) override;

    // The parameters a playing voice was last given, or none.
    const VoiceParams* params(uint32_t voice) const;

private:
    struct Voice {
        Asset<AudioClip> clip;
        VoiceParams params;
        double position = 0.0;  // seconds into the clip
    };
    std::unordered_map<uint32_t, Voice> voices_;
};

}  // namespace ld
