#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

// Debian's libstb carries the decoder itself; this is only its interface.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace ld {

namespace {

uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::shared_ptr<AudioClip> decode_wav(const uint8_t* data, size_t size, std::string& error) {
    if (size < 12 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return nullptr;
    }
    const uint8_t* fmt = nullptr;
    size_t fmt_size = 0;
    const uint8_t* pcm = nullptr;
    size_t pcm_size = 0;
    // Chunks are padded to an even size; a short last chunk takes what is there.
    for (size_t at = 12; at + 8 <= size;) {
        const uint8_t* chunk = data + at;
        const size_t want = u32(chunk + 4);
        const size_t have = std::min(want, size - at - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            fmt = chunk + 8;
            fmt_size = have;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            pcm_size = have;
        }
        at += 8 + want + (want & 1);
    }
    if (!fmt || fmt_size < 16) {
        error = "a WAV file without its format";
        return nullptr;
    }
    if (!pcm) {
        error = "a WAV file without sound data";
        return nullptr;
    }
    uint16_t format = u16(fmt);
    const int channels = u16(fmt + 2);
    const int rate = static_cast<int>(u32(fmt + 4));
    const int bits = u16(fmt + 14);
    if (format == 0xFFFE && fmt_size >= 26)
        format = u16(fmt + 24);  // extensible: the sub-format's code
    if (format != 1 || (bits != 8 && bits != 16)) {
        error = "WAV encoding " + std::to_string(format) + " with " + std::to_string(bits) +
                " bits: only 8- and 16-bit PCM is read";
        return nullptr;
    }
    if (channels < 1 || channels > 2 || rate <= 0) {
        error = "WAV with " + std::to_string(channels) + " channels at " + std::to_string(rate) +
                " Hz: only mono or stereo is read";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->sample_rate = rate;
    clip->channels = channels;
    const size_t bytes = static_cast<size_t>(bits / 8);
    const size_t count =
        pcm_size / bytes / static_cast<size_t>(channels) * static_cast<size_t>(channels);
    clip->samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        clip->samples[i] = bits == 8 ? static_cast<int16_t>((pcm[i] - 128) * 256)
                                     : static_cast<int16_t>(u16(pcm + 2 * i));
    return clip;
}

std::shared_ptr<AudioClip> decode_ogg(const uint8_t* data, size_t size, std::string& error) {
    int channels = 0, rate = 0;
    short* out = nullptr;
    const int frames =
        stb_vorbis_decode_memory(data, static_cast<int>(size), &channels, &rate, &out);
    if (frames < 0 || !out) {
        error = "not a readable Ogg Vorbis stream";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        std::free(out);
        error = "Ogg Vorbis with " + std::to_string(channels) +
                " channels: only mono or stereo is read";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->sample_rate = rate;
    clip->channels = channels;
    clip->samples.assign(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    std::free(out);
    return clip;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::decode(const uint8_t* data, size_t size, std::string& error) {
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return decode_wav(data, size, error);
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return decode_ogg(data, size, error);
    error = "neither a WAV nor an Ogg Vorbis file";
    return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::from_samples(int sample_rate, int channels,
                                                   std::vector<int16_t> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->sample_rate = sample_rate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::load_asset(Assets& assets, std::string_view name,
                                                 std::string& error) {
    const auto path = assets.resolve(name, {".wav", ".ogg", ""});
    if (!path) {
        error = "no sound \"" + std::string(name) + "\" (looked for " + std::string(name) +
                ".wav and .ogg)";
        return nullptr;
    }
    std::ifstream in(*path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto clip = decode(bytes.data(), bytes.size(), error);
    if (!clip) error = *path + ": " + error;
    return clip;
}

}  // namespace ld
