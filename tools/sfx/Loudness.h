#pragma once
// One loudness per category, so that clips of a kind sit together in the mix; the peak never
// passes the ceiling, so a sharp snap may end up a little quieter than its target.

#include <vector>

#include "ClipRecipe.h"

namespace ld::sfx {

inline constexpr double kPeakCeiling = 0.891;  // -1 dBFS

// Gated loudness in dB relative to full scale: the mean power of the 20 ms frames no more than
// 20 dB below the loudest frame, so the silence around a short event does not count.
double loudness_db(const std::vector<float>& samples);
double category_target_db(Category c);
double peak(const std::vector<float>& samples);

// Scales `samples` to the category's target (plus the recipe's offset), limited by the ceiling.
void normalise(std::vector<float>& samples, Category category, double offset_db);

}  // namespace ld::sfx
