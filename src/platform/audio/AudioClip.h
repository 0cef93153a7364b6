#pragma once
// Sound as 16-bit samples in memory, decoded once from a WAV (8- or 16-bit PCM) or Ogg Vorbis file.
// The Ogg decoder lives in AudioClip.cpp alone, so that a build for another platform can swap it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"

namespace ld {

class AudioClip : public AssetBase {
public:
    static constexpr const char* kAssetKind = "audio clip";
    // What a file may hold: sample rates, and at most 10 minutes at 48 kHz, so that a small file
    // cannot make the game decode gigabytes.
    static constexpr int kMinRate = 8000;
    static constexpr int kMaxRate = 192000;
    static constexpr size_t kMaxFrames = 10 * 60 * 48000;
    // "sfx/door": sfx/door.wav or sfx/door.ogg.
    static std::shared_ptr<AudioClip> load_asset(Assets& assets, std::string_view name,
                                                 std::string& error);
    // WAV or Ogg Vorbis, told apart by their first bytes; refused when it holds more than
    // `max_frames` sample frames.
    static std::shared_ptr<AudioClip> decode(const uint8_t* data, size_t size, std::string& error,
                                             size_t max_frames = kMaxFrames);
    static std::shared_ptr<AudioClip> from_samples(int sample_rate, int channels,
                                                   std::vector<int16_t> samples);

    int sample_rate = 44100;
    int channels = 1;              // 1 or 2; only mono clips are placed in 3D
    std::vector<int16_t> samples;  // interleaved

    size_t frames() const noexcept {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    double length() const noexcept {
        return sample_rate > 0 ? static_cast<double>(frames()) / sample_rate : 0.0;
    }
};

}  // namespace ld
