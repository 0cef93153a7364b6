/*
 * Measures a clip through libebur128 and the helpers in Fourier. For loudness, as_played first
 * lays the clip out as it will be heard, then integrated_of feeds that to a fresh meter; the phone
 * figure sends the same layout through phone_speaker on the way. Peaks take their own routes:
 * true_peak adds just enough context at the clip's ends, and block_true_peaks follows the signal
 * block by block for the limiter. Meters are created per call, so no state passes from one
 * measurement to the next.
 */
#include "Measure.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "Dsp.h"
#include "Fourier.h"
#include "Wav.h"

namespace ld::sfx {
namespace {

constexpr double kPadSeconds = 0.4;
constexpr std::size_t kMomentaryHop = kSampleRate / 10;  // the momentary reading moves in 100 ms

struct Closer {
    // ebur128_destroy wants the address of the pointer so that it can null it; here that is only
    // the local copy.
    void operator()(ebur128_state* st) const { ebur128_destroy(&st); }
};
using Meter = std::unique_ptr<ebur128_state, Closer>;

Meter meter(int mode) {
    Meter m(ebur128_init(1, kSampleRate, mode));
    if (!m) throw std::runtime_error("cannot start a loudness meter");
    return m;
}

// What the listener hears: a one-shot between silences, a loop going round.
std::vector<float> as_played(const std::vector<float>& s, bool loop) {
    std::vector<float> out;
    if (loop) {
        for (int k = 0; k < 3; ++k) out.insert(out.end(), s.begin(), s.end());
    } else {
        const auto pad = static_cast<std::size_t>(kPadSeconds * kSampleRate);
        out.assign(pad, 0.0f);
        out.insert(out.end(), s.begin(), s.end());
        out.resize(out.size() + pad, 0.0f);
    }
    return out;
}

// A signal with nothing above the gate has a loudness of minus infinity, which would spoil later
// arithmetic, so it becomes kSilentLufs, as a failed reading does.
double loudness_of(ebur128_state* st) {
    double out = 0;
    if (ebur128_loudness_global(st, &out) != EBUR128_SUCCESS || !std::isfinite(out))
        return kSilentLufs;
    return out;
}

// Integrated loudness of a signal already laid out as played; the loudest momentary reading
// on the way when `momentary` is given.
double integrated_of(const std::vector<float>& played, double* momentary) {
    const Meter m = meter(EBUR128_MODE_I);
    double top = kSilentLufs;
    // Fed in 100 ms steps so that the momentary loudness can be read after each one; the last step
    // may be shorter.
    for (std::size_t i = 0; i < played.size(); i += kMomentaryHop) {
        const std::size_t n = std::min(kMomentaryHop, played.size() - i);
        ebur128_add_frames_float(m.get(), played.data() + i, n);
        double v = 0;
        // A momentary reading spans 400 ms, so none is taken until four steps are in.
        if (momentary && i + n >= 4 * kMomentaryHop &&
            ebur128_loudness_momentary(m.get(), &v) == EBUR128_SUCCESS && std::isfinite(v))
            top = std::max(top, v);
    }
    if (momentary) *momentary = top;
    return loudness_of(m.get());
}

}  // namespace

double db_to_gain(double db) {
    return std::pow(10.0, db / 20);
}

double gain_to_db(double gain) {
    // Zero has no logarithm, so silence takes the floor value; a gain of 0.5 gives about -6 dB.
    return gain > 0 ? 20 * std::log10(gain) : kSilentLufs;
}

std::vector<float> phone_speaker(const std::vector<float>& samples) {
    // Two Butterworth sections each way: Q of the two poles of a fourth-order response.
    constexpr double kQ[] = {0.5412, 1.3066};
    Biquad filters[4];
    // The filters run in series, both high-passes before both low-passes. The two Qs multiply to
    // 0.707, which puts the response 3 dB down at the corner frequency, as a Butterworth filter
    // should be.
    for (int k = 0; k < 2; ++k) {
        filters[k].set(Biquad::highpass, kPhoneLowHz, kQ[k]);
        filters[2 + k].set(Biquad::lowpass, kPhoneHighHz, kQ[k]);
    }
    std::vector<float> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double x = samples[i];
        for (Biquad& f : filters) x = f.process(x);
        out[i] = static_cast<float>(x);
    }
    return out;
}

double integrated_loudness(const std::vector<float>& samples, bool loop) {
    return integrated_of(as_played(samples, loop), nullptr);
}

double true_peak(const std::vector<float>& samples, bool loop) {
    // The oversampling filter needs a few samples either side: silence round a one-shot, the
    // loop's own other end round a loop.
    constexpr std::size_t kEdge = 64;
    // A loop shorter than 64 samples has only its own length to lend, and reaching further back
    // would leave the vector.
    const std::size_t edge = std::min(kEdge, samples.size());
    std::vector<float> played;
    played.reserve(samples.size() + 2 * edge);
    if (loop)
        played.insert(played.end(), samples.end() - static_cast<std::ptrdiff_t>(edge),
                      samples.end());
    else
        played.resize(edge, 0.0f);
    played.insert(played.end(), samples.begin(), samples.end());
    if (loop)
        played.insert(played.end(), samples.begin(),
                      samples.begin() + static_cast<std::ptrdiff_t>(edge));
    else
        played.resize(played.size() + edge, 0.0f);
    const Meter m = meter(EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(m.get(), played.data(), played.size());
    double out = 0;
    ebur128_true_peak(m.get(), 0, &out);
    return out;
}

// One meter runs through the whole signal, so its filter history carries over block borders, while
// ebur128_prev_true_peak covers just the latest call. The last block may be short: 40 samples in
// blocks of 16 give three values. Limiter looks peaks up by sample index / block, so this count
// and order must hold.
std::vector<double> block_true_peaks(const std::vector<float>& samples, std::size_t block) {
    const Meter m = meter(EBUR128_MODE_TRUE_PEAK);
    std::vector<double> peaks;
    for (std::size_t at = 0; at < samples.size(); at += block) {
        ebur128_add_frames_float(m.get(), samples.data() + at,
                                 std::min(block, samples.size() - at));
        double tp = 0;
        ebur128_prev_true_peak(m.get(), 0, &tp);
        peaks.push_back(tp);
    }
    return peaks;
}

Figures measure(const std::vector<float>& samples, bool loop) {
    Figures f;
    // Leaves the silent defaults, and keeps the mean below from dividing by zero.
    if (samples.empty()) return f;
    const std::vector<float> played = as_played(samples, loop);
    f.integrated = integrated_of(played, &f.momentary_max);
    // Filtered after the layout, so a one-shot's filter tail rings out into the padding and a
    // loop's filters run on over the seam.
    f.phone = integrated_of(phone_speaker(played), nullptr);
    f.true_peak_db = gain_to_db(true_peak(samples, loop));
    // Taken from the bare clip, since the padding of a one-shot would dilute the mean.
    f.dc =
        std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    const SpectrumShape shape = spectrum_shape(samples);
    f.low_share = shape.low_share;
    f.centroid_hz = shape.centroid_hz;
    return f;
}

}  // namespace ld::sfx
