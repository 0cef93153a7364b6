/*
 * Turns the bytes of a WAV or Ogg Vorbis file into a clip of interleaved 16-bit samples. Loading
 * reads the file whole and passes it to decoding, which picks a decoder by the first four bytes. A
 * decoder either returns a finished clip or returns null with the reason in `error`, and loading
 * then puts the path in front of that reason. The Ogg decoder comes in two forms with the same
 * signature, chosen at compile time. No state is kept between calls, apart from what the caller
 * does with the clip.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#if defined(__EMSCRIPTEN__)
// The page reads only the sounds packed with it; stb's decoder is compiled in with stb's others.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>
#else
// The reference decoder; the header's own stdio callbacks are not used.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>
#endif

namespace ld {

namespace {

// Builds a little-endian number byte by byte, so neither alignment nor the host's byte order
// matters. The casts come before the shifts because a top byte of 128 or more would overflow a
// signed int. The caller makes sure four bytes are there.
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::string too_long(size_t max_frames) {
    return "more than " + std::to_string(max_frames) + " sample frames: too long to keep in memory";
}

// Expects the caller to have matched "RIFF" at the start. The chunks are first located in one pass
// and read afterwards, so their order in the file does not matter; if a kind occurs twice, the
// later one counts.
std::shared_ptr<AudioClip> decode_wav(const uint8_t* data, size_t size, std::string& error, size_t max_frames) {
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
        // The loop condition leaves at least the 8 header bytes, so this subtraction cannot go
        // below zero.
        const size_t have = std::min(want, size - at - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            fmt = chunk + 8;
            fmt_size = have;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            pcm_size = have;
        }
        // Steps by the claimed size, not the clamped one, so a cut-off last chunk normally ends
        // the loop. A chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + want + (want & 1);
    }
    // The fields read below end with the bit depth in bytes 14 and 15, hence at least 16.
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
    // A rate with its top bit set turns negative in this cast and is refused below along with
    // zero.
    const int rate = static_cast<int>(u32(fmt + 4));
    const int bits = u16(fmt + 14);
    if (format == 0xFFFE && fmt_size >= 26)
        format = u16(fmt + 24);  // extensible: the sub-format's code
    // Must stand before the sample count is worked out: it leaves 1 or 2 bytes per sample, so that
    // division cannot be by zero.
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
    // The integer divisions drop an unfinished frame at the end. With 10 bytes of 16-bit stereo,
    // 10 / 2 = 5 samples, 5 / 2 = 2 frames, 2 × 2 = 4 samples kept. An empty data chunk gives a
    // clip without samples, not an error.
    const size_t count =
        pcm_size / bytes / static_cast<size_t>(channels) * static_cast<size_t>(channels);
    // Checked before the resize, so a clip over the limit is refused without allocating its
    // samples.
    if (count / static_cast<size_t>(channels) > max_frames) {
        error = "WAV of " + too_long(max_frames);
        return nullptr;
    }
    clip->samples.resize(count);
    // 8-bit WAV samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512. 16-bit ones are already signed: the bytes FF FF become -1.
    for (size_t i = 0; i < count; ++i)
        clip->samples[i] = bits == 8 ? static_cast<int16_t>((pcm[i] - 128) * 256)
                                     : static_cast<int16_t>(u16(pcm + 2 * i));
    return clip;
}

#if defined(__EMSCRIPTEN__)
// Decodes the whole stream in one call, then checks its format and length before copying the
// samples into a clip.
std::shared_ptr<AudioClip> decode_ogg(const uint8_t* data, size_t size, std::string& error, size_t max_frames) {
    int channels = 0, rate = 0;
    short* out = nullptr;
    const int frames = stb_vorbis_decode_memory(data, static_cast<int>(size), &channels, &rate, &out);
    // Frees the decoder's malloc'ed samples on every way out, including the early returns; freeing
    // null does nothing.
    struct Freer {
        short* p;
        ~Freer() { std::free(p); }
    } freer{out};
    if (frames < 0 || !out) {
        error = "not a readable Ogg Vorbis stream";
        return nullptr;
    }
    if (channels < 1 || channels > 2 || rate < AudioClip::kMinRate || rate > AudioClip::kMaxRate) {
        error = "Ogg Vorbis with " + std::to_string(channels) + " channels at " + std::to_string(rate) +
                " Hz: only mono or stereo at 8000 to 192000 Hz is read";
        return nullptr;
    }
    if (static_cast<size_t>(frames) > max_frames) {
        error = "Ogg Vorbis of " + too_long(max_frames);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->sample_rate = rate;
    clip->channels = channels;
    // `frames` counts samples per channel, so the copy needs the channel count as a factor: 1000
    // stereo frames are 2000 shorts.
    clip->samples.assign(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    return clip;
}
#else
// An Ogg file in memory, read through the decoder's callbacks.
struct MemoryFile {
    // Borrowed from the caller, and has to stay valid until the decoder is closed.
    const uint8_t* data;
    size_t size;
    // Read position, kept from 0 to `size`; the subtraction in read() relies on that.
    size_t at = 0;

    // Hands out whole items like fread and returns their number. With 10 bytes left and items of
    // 4, at most 2 items are copied and 2 bytes stay unread. At the end it returns 0, which the
    // decoder takes as end of file.
    static size_t read(void* out, size_t size, size_t count, void* self) {
        auto& f = *static_cast<MemoryFile*>(self);
        if (size == 0) return 0;
        const size_t n = std::min(count, (f.size - f.at) / size);
        std::memcpy(out, f.data + f.at, n * size);
        f.at += n * size;
        return n;
    }
    static int seek(void* self, ogg_int64_t offset, int whence) {
        auto& f = *static_cast<MemoryFile*>(self);
        const ogg_int64_t base = whence == SEEK_SET ? 0
                                 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f.at)
                                                      : static_cast<ogg_int64_t>(f.size);
        // Compares the offset with the room on either side of the base, so no out-of-range
        // position is ever formed. In 100 bytes, -20 from the end lands on 80, while +1 from the
        // end fails and leaves the position as it was. Standing exactly at the end is allowed.
        if (offset < -base || offset > static_cast<ogg_int64_t>(f.size) - base) return -1;
        f.at = static_cast<size_t>(base + offset);
        return 0;
    }
    static long tell(void* self) { return static_cast<long>(static_cast<MemoryFile*>(self)->at); }
};

std::shared_ptr<AudioClip> decode_ogg(const uint8_t* data, size_t size, std::string& error, size_t max_frames) {
    MemoryFile file{data, size};
    // The null entry is the close callback: the memory belongs to the caller, so the decoder has
    // nothing to close.
    const ov_callbacks callbacks{&MemoryFile::read, &MemoryFile::seek, nullptr, &MemoryFile::tell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) {
        error = "not a readable Ogg Vorbis stream";
        return nullptr;
    }
    // Declared only after a successful open, since a failed one has already cleaned up `vf`. From
    // here on each return closes the decoder.
    struct Closer {
        OggVorbis_File* vf;
        ~Closer() { ov_clear(vf); }
    } closer{&vf};
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 2) {
        error = "Ogg Vorbis with " + std::to_string(info ? info->channels : 0) +
                " channels: only mono or stereo is read";
        return nullptr;
    }
    if (info->rate < AudioClip::kMinRate || info->rate > AudioClip::kMaxRate) {
        error = "Ogg Vorbis at " + std::to_string(info->rate) + " Hz: only 8000 to 192000 Hz is read";
        return nullptr;
    }
    // Copied as the reference for every later block, because a chained Ogg file may bring a new
    // format with each link.
    const int channels = info->channels;
    const long rate = info->rate;
    // The length the stream claims, checked before anything is decoded.
    if (ov_pcm_total(&vf, -1) > static_cast<ogg_int64_t>(max_frames)) {
        error = "Ogg Vorbis of " + too_long(max_frames);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->sample_rate = static_cast<int>(rate);
    clip->channels = channels;
    char buffer[8192];
    for (;;) {
        int link = 0;
        // Returns bytes, not samples or frames; 0 is the end and a negative number an error. The
        // sample layout asked for here is what the memcpy below puts straight into the clip.
        const long got = ov_read(&vf, buffer, sizeof buffer, /*bigendianp=*/0, /*word=*/2, /*sgned=*/1, &link);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data; the decoder goes on after it
        if (got < 0) {
            error = "damaged Ogg Vorbis data";
            return nullptr;
        }
        const vorbis_info* now = ov_info(&vf, link);
        if (!now || now->channels != channels || now->rate != rate) {
            error = "an Ogg Vorbis stream that changes its channels or rate part way";
            return nullptr;
        }
        // Counts samples of both channels together: 4096 bytes are 2048 samples, or 1024 stereo
        // frames.
        const size_t samples = static_cast<size_t>(got) / 2;
        // Limits what is really decoded, since the claimed length can be wrong or, on an error,
        // negative and so pass the earlier check.
        if ((clip->samples.size() + samples) / static_cast<size_t>(channels) > max_frames) {
            error = "Ogg Vorbis of " + too_long(max_frames);
            return nullptr;
        }
        const size_t at = clip->samples.size();
        clip->samples.resize(at + samples);
        std::memcpy(clip->samples.data() + at, buffer, samples * 2);
    }
    // Whole frames only.
    clip->samples.resize(clip->samples.size() / static_cast<size_t>(channels) * static_cast<size_t>(channels));
    return clip;
}
#endif

}  // namespace

// The size is tested before the bytes are compared, so empty or very short input falls through to
// the error. `error` is written only on failure.
std::shared_ptr<AudioClip> AudioClip::decode(const uint8_t* data, size_t size, std::string& error,
                                             size_t max_frames) {
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return decode_wav(data, size, error, max_frames);
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return decode_ogg(data, size, error, max_frames);
    error = "neither a WAV nor an Ogg Vorbis file";
    return nullptr;
}

// Takes the values as they are, without the checks the decoders make; the caller answers for a
// valid rate, channel count and whole frames.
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
    // A file that cannot be opened gives no bytes, so it is reported through the decoder's error
    // as being neither format.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto clip = decode(bytes.data(), bytes.size(), error);
    if (!clip) error = *path + ": " + error;
    return clip;
}

}  // namespace ld
