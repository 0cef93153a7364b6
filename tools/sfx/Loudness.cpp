#include "Loudness.h"

#include <algorithm>
#include <cmath>

#include "Measure.h"
#include "Wav.h"

namespace ld::sfx {
namespace {

constexpr std::size_t kBlock = 16;  // the limiter's detector reads the true peak per block
constexpr double kAttackSeconds = 0.001, kReleaseSeconds = 0.015;
// Under the ceiling by the 16-bit rounding and a little more, so the file measures under it.
const double kCeiling = db_to_gain(kTruePeakCeilingDb - 0.05);

// A look-ahead limiter over one clip: the gain falls ahead of a peak and recovers after it,
// smoothly both ways, so the limiting adds no click. Its detector, the true peak of each block,
// is read once: peaks scale with the gain, so every gain tried reuses it. A loop is limited
// three times round and the middle kept, so the gain runs on over the seam as anywhere else.
class Limiter {
public:
    Limiter(const std::vector<float>& clip, bool loop) : n_(clip.size()), offset_(loop ? n_ : 0) {
        for (int k = 0; k < (loop ? 3 : 1); ++k)
            source_.insert(source_.end(), clip.begin(), clip.end());
        peaks_ = block_true_peaks(source_, kBlock);
        peaks_.push_back(0);
    }

    double peak() const { return *std::max_element(peaks_.begin(), peaks_.end()); }

    // The clip at `gain` with its transients cut to the ceiling, by at most `max_db`; returns
    // the deepest cut in dB.
    double apply(double gain, double max_db, std::vector<float>& out) const {
        std::vector<double> block_cut(peaks_.size());
        for (std::size_t b = 0; b < peaks_.size(); ++b)
            block_cut[b] = std::clamp(gain_to_db(peaks_[b] * gain / kCeiling), 0.0, max_db);
        // The oversampling filter reports a peak a few samples late: the block before gets its
        // cut too.
        std::vector<double> cut(source_.size());
        for (std::size_t i = 0; i < cut.size(); ++i)
            cut[i] = std::max(block_cut[i / kBlock], block_cut[i / kBlock + 1]);
        const double attack = std::exp(-1.0 / (kAttackSeconds * kSampleRate));
        const double release = std::exp(-1.0 / (kReleaseSeconds * kSampleRate));
        for (std::size_t i = cut.size(); i-- > 1;)
            cut[i - 1] = std::max(cut[i - 1], cut[i] * attack);
        for (std::size_t i = 1; i < cut.size(); ++i)
            cut[i] = std::max(cut[i], cut[i - 1] * release);
        out.resize(n_);
        double deepest = 0;
        const double neper = std::log(10.0) / 20;  // dB to the exponent of e
        for (std::size_t i = 0; i < n_; ++i) {
            const double c = cut[offset_ + i];
            out[i] = static_cast<float>(source_[offset_ + i] * gain *
                                        (c > 0 ? std::exp(-c * neper) : 1.0));
            deepest = std::max(deepest, c);
        }
        return deepest;
    }

private:
    std::size_t n_, offset_;
    std::vector<float> source_;
    std::vector<double> peaks_;
};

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
    double gain_db = target - raw;
    // Loudness and peaks scale with the gain: a clip whose peaks stay under the ceiling at the
    // target's gain is done at once.
    const Limiter limiter(samples, loop);
    if (limiter.peak() * db_to_gain(gain_db) <= kCeiling) {
        scale(samples, db_to_gain(gain_db));
        return out;
    }
    // Limiting takes loudness off, so the gain is raised and the original limited again until
    // the loudness is on target or the limiter has cut as deep as it may.
    for (int pass = 0; pass < 6; ++pass) {
        out.limiting_db = limiter.apply(db_to_gain(gain_db), kMaxLimitingDb, samples);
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
