#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Service.h"

namespace ld {

class AudioSource;

// Every sound of a world: starts and stops voices for the audio sources, places them around the
// listener each frame, and hands them to a back end. Window runs use the sound device; headless
// runs a recording back end that is silent but keeps time. Every start of a sound is traced as
// "sound" (clip, volume, scale, source, oneShot) whatever the back end.
class Audio : public Service {
public:
    static constexpr size_t kMaxVoicesPerSource = 16;
    static constexpr size_t kMaxVoices = 128;

    explicit Audio(World& world);
    ~Audio() override;
    int order() const override { return 30; }
    void before_input() override;
    void late_frame() override;

    // Back ends; switching one drops every sound playing.
    const char* backend_name() const;
    void use_recording();
    // The system's sound device, or the one named. Without it: silent, said once in the log, false.
    bool use_device(const char* device_name = nullptr);
    // Offline mixing through OpenAL Soft's loopback device; render() then mixes on demand.
    bool use_loopback(int sample_rate = 44100);
    // Loopback only: the next `frames` stereo frames, left and right interleaved, in -1..1.
    std::vector<float> render(int frames);
    using Service::render;  // the frame's drawing hook, which audio leaves alone

    float master_volume = 1.0f;

    // For AudioSource.
    void play(AudioSource& source, const Asset<AudioClip>& clip, float volume_scale, bool one_shot);
    void stop(const AudioSource& source);
    bool playing(const AudioSource& source) const;
    size_t voice_count(const AudioSource& source) const;
    size_t voice_count() const { return voices_.size(); }
    // How the newest sound of a source is heard now, or none (the recording back end only).
    const VoiceParams* heard(const AudioSource& source) const;

    // Where the ears are: an AudioListener if one is on, else the drawing camera, else the origin.
    struct Ears {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    Ears ears() const;
    // How a sound of `source` at `volume_scale` is heard from `ears`.
    VoiceParams params_for(const AudioSource& source, float volume_scale, bool loop,
                           const Ears& ears) const;

private:
    struct Voice {
        uint32_t id = 0;
        Ref<AudioSource> source;
        const AudioSource* key = nullptr;  // also once the source is gone
        float scale = 1.0f;
        bool one_shot = false;
    };
    void set_backend(std::unique_ptr<AudioBackend> backend);
    void drop(size_t index, const char* why);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;  // oldest first
    uint32_t next_id_ = 1;
};

}  // namespace ld
