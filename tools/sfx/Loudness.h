#pragma once
// One loudness per category, so that clips of a kind sit together in the mix: each clip is
// brought to its category's integrated loudness (EBU R128) and its true peak kept under
// -1 dBTP, with a look-ahead limiter taking the sharpest transients down.

#include <vector>

#include "ClipRecipe.h"

namespace ld::sfx {

inline constexpr double kTruePeakCeilingDb = -1.0;
// The most the limiter may take off a transient; past that a snap would lose its edge, and the
// clip stays quieter than its target instead.
inline constexpr double kMaxLimitingDb = 6.0;

double category_target_lufs(Category c);

struct Levelling {
    double target = 0;       // LUFS aimed at: the category's target plus the recipe's offset
    double limiting_db = 0;  // the limiter's deepest cut
};

// Scales `samples` to `target` LUFS, limiting transients and keeping the true peak under the
// ceiling; a loop's seam is kept.
Levelling normalise(std::vector<float>& samples, double target, bool loop);

}  // namespace ld::sfx
