#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <AL/alc.h>

#include "platform/audio/AudioBackend.h"

namespace ld {

// Voices mixed by OpenAL Soft: on the system's sound device, or on a loopback device that mixes
// only when asked, as fast as the CPU and bit for bit the same every run (tests).
class OpenAlBackend : public AudioBackend {
public:
    // The default device, or the one of that name.
    static std::unique_ptr<OpenAlBackend> open_device(const char* device_name, std::string& error);
    static std::unique_ptr<OpenAlBackend> open_loopback(int sample_rate, std::string& error);
    ~OpenAlBackend() override;

    const char* name() const override { return loopback_ ? "loopback" : "openal"; }
    bool start(uint32_t voice, const Asset<AudioClip>& clip, const VoiceParams& params) override;
    void update(uint32_t voice, const VoiceParams& params) override;
    void stop(uint32_t voice) override;
    bool playing(uint32_t voice) const override;

    bool loopback() const noexcept { return loopback_; }
    int sample_rate() const noexcept { return sample_rate_; }
    // Loopback only: mixes `frames` stereo frames into `out` (left, right, left, ...).
    bool render(float* out, int frames);

private:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, bool loopback, int sample_rate);
    void make_current() const;
    unsigned buffer_for(const Asset<AudioClip>& clip);
    void apply(unsigned source, const VoiceParams& params) const;

    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    int sample_rate_;
    size_t max_sources_ = 64;
    size_t sources_made_ = 0;
    struct Buffer {
        Asset<AudioClip> clip;  // kept while the buffer holds its samples
        unsigned id = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    std::unordered_map<uint32_t, unsigned> voices_;
    std::vector<unsigned> idle_;
};

}  // namespace ld
