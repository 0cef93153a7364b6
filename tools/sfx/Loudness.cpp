#include "Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Measure.h"
#include "Wav.h"

namespace ld::sfx {
namespace {

constexpr std::size_t kBlock = 16;  // the limiter's detector reads the true peak per block
constexpr double kAttackSeconds = 0.001, kReleaseSeconds = 0.015;
// Under the ceiling by the 16-bit rounding and a little more, so the file measures under it.
const double kCeiling = db_to_gain(kTruePeakCeilingDb - 0.05);

struct Closer {
    void operator()(ebur128_state* st) const { ebur128_destroy(&st); }
};

// The cut in dB each sample needs so that no true peak passes the ceiling, at most `max_db`.
std::vector<double> needed_cut(const std::vector<float>& s, double max_db) {
    const std::unique_ptr<ebur128_state, Closer> m(
        ebur128_init(1, kSampleRate, EBUR128_MODE_TRUE_PEAK));
    const std::size_t blocks = (s.size() + kBlock - 1) / kBlock;
    std::vector<double> block_cut(blocks + 1, 0.0);
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t at = b * kBlock, n = std::min(kBlock, s.size() - at);
        ebur128_add_frames_float(m.get(), s.data() + at, n);
        double tp = 0;
        ebur128_prev_true_peak(m.get(), 0, &tp);
        if (tp > kCeiling) block_cut[b] = std::min(max_db, gain_to_db(tp / kCeiling));
    }
    // The oversampling filter reports a peak a few samples late: the block before gets its cut.
    std::vector<double> cut(s.size(), 0.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::size_t b = i / kBlock;
        cut[i] = std::max(block_cut[b], block_cut[b + 1]);
    }
    return cut;
}

// Cuts transients with a look-ahead limiter: the gain falls ahead of a peak and recovers after
// it, smoothly both ways, so the limiting adds no click. Returns the deepest cut in dB.
double limit(std::vector<float>& s, double max_db) {
    std::vector<double> cut = needed_cut(s, max_db);
    const double attack = std::exp(-1.0 / (kAttackSeconds * kSampleRate));
    const double release = std::exp(-1.0 / (kReleaseSeconds * kSampleRate));
    for (std::size_t i = cut.size(); i-- > 1;) cut[i - 1] = std::max(cut[i - 1], cut[i] * attack);
    for (std::size_t i = 1; i < cut.size(); ++i) cut[i] = std::max(cut[i], cut[i - 1] * release);
    double deepest = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<float>(s[i] * db_to_gain(-cut[i]));
        deepest = std::max(deepest, cut[i]);
    }
    return deepest;
}

// A loop is limited three times round and the middle kept: the gain then runs on over the seam
// as it does over any other point.
double limit_round(std::vector<float>& s, double max_db) {
    const std::size_t n = s.size();
    std::vector<float> three;
    three.reserve(3 * n);
    for (int k = 0; k < 3; ++k) three.insert(three.end(), s.begin(), s.end());
    const double deepest = limit(three, max_db);
    std::copy(three.begin() + static_cast<std::ptrdiff_t>(n),
              three.begin() + static_cast<std::ptrdiff_t>(2 * n), s.begin());
    return deepest;
}

void scale(std::vector<float>& s, double gain) {
    for (float& v : s) v = static_cast<float>(v * gain);
}

}  // namespace

double category_target_lufs(Category c) {
    switch (c) {
        case Category::effects:
            return -18;
        case Category::voices:
            return -17;
        case Category::scares:
            return -14;
        case Category::footsteps:
            return -27;
        case Category::loops:
            return -24;
    }
    return -18;
}

Levelling normalise(std::vector<float>& samples, double target, bool loop) {
    Levelling out{target, 0};
    const double raw = integrated_loudness(samples, loop);
    if (raw <= kSilentLufs) return out;
    // Limiting takes loudness off, so the gain is raised and the original limited again until
    // the loudness is on target or the limiter has cut as deep as it may.
    const std::vector<float> original = samples;
    double gain_db = target - raw;
    for (int pass = 0; pass < 6; ++pass) {
        samples = original;
        scale(samples, db_to_gain(gain_db));
        out.limiting_db = loop ? limit_round(samples, kMaxLimitingDb) : limit(samples, kMaxLimitingDb);
        const double miss = target - integrated_loudness(samples, loop);
        if (std::abs(miss) < 0.05) break;
        gain_db += miss;
    }
    // Whatever the limiter could not take, the whole clip gives up.
    const double tp = true_peak(samples, loop);
    if (tp > kCeiling) scale(samples, kCeiling / tp);
    return out;
}

}  // namespace ld::sfx
