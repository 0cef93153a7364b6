#pragma once
// Sound as 16-bit samples in memory, decoded once from a WAV (8- or 16-bit PCM) or Ogg Vorbis file.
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
    // "sfx/door": sfx/door.wav or sfx/door.ogg.
    static std::shared_ptr<AudioClip> load_asset(Assets& assets, std::string_view name,
                                                 std::string& error);
    // WAV or Ogg Vorbis, told apart by their first bytes.
    static std::shared_ptr<AudioClip> decode(const uint8_t* data, size_t size, std::string& error);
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
