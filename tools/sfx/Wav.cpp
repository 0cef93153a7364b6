/*
 * Moves samples between float vectors and sound files through libsndfile. Both functions hold
 * their handle in a File, so it is closed on each return or throw, and a written file is complete
 * once write_wav has returned true. Writing has one fixed format; reading accepts the file's own
 * rate and channel count and leaves the rate for the caller to check.
 */
#include "Wav.h"

#include <sndfile.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace ld::sfx {
namespace {

struct Closer {
    // unique_ptr skips the deleter for a null handle, so a failed open closes nothing.
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using File = std::unique_ptr<SNDFILE, Closer>;

}  // namespace

bool write_wav(const std::string& path, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const File f(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!f) return false;
    // Clamped here, not by the library's clipping, so a value past full scale cannot wrap round.
    std::vector<float> clamped(samples.size());
    std::transform(samples.begin(), samples.end(), clamped.begin(),
                   [](float s) { return std::clamp(s, -1.0f, 1.0f); });
    const auto n = static_cast<sf_count_t>(clamped.size());
    return sf_writef_float(f.get(), clamped.data(), n) == n;
}

std::vector<float> read_sound(const std::string& path, int* rate) {
    SF_INFO info{};
    const File f(sf_open(path.c_str(), SFM_READ, &info));
    // Without a handle, sf_strerror(nullptr) reports why the last open failed.
    if (!f) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    if (sf_readf_float(f.get(), frames.data(), info.frames) != info.frames)
        throw std::runtime_error(path + ": " + sf_strerror(f.get()));
    if (rate) *rate = info.samplerate;
    std::vector<float> mono(static_cast<std::size_t>(info.frames));
    // Frames are interleaved: frame 2 of a stereo file sits at 4 and 5. Averaging the channels
    // keeps the result within full scale.
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum +=
                frames[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
        mono[i] = sum / static_cast<float>(info.channels);
    }
    return mono;
}

}  // namespace ld::sfx
