#include "Loudness.h"

#include <algorithm>
#include <cmath>

#include "Wav.h"

namespace ld::sfx {

double peak(const std::vector<float>& samples) {
    double p = 0;
    for (float s : samples) p = std::max(p, static_cast<double>(std::abs(s)));
    return p;
}

double loudness_db(const std::vector<float>& samples) {
    const std::size_t frame = kSampleRate / 50;
    std::vector<double> power;
    for (std::size_t i = 0; i < samples.size(); i += frame) {
        const std::size_t end = std::min(samples.size(), i + frame);
        double sum = 0;
        for (std::size_t j = i; j < end; ++j) sum += double(samples[j]) * samples[j];
        power.push_back(sum / static_cast<double>(end - i));
    }
    const double loudest = power.empty() ? 0 : *std::max_element(power.begin(), power.end());
    if (loudest <= 1e-20) return -200;
    double sum = 0;
    int n = 0;
    for (double p : power)
        if (p >= loudest * 0.01) sum += p, ++n;
    return 10 * std::log10(sum / n);
}

double category_target_db(Category c) {
    switch (c) {
        case Category::effects:
            return -16;
        case Category::voices:
            return -15;
        case Category::footsteps:
            return -20;
        case Category::loops:
            return -22;
    }
    return -16;
}

void normalise(std::vector<float>& samples, Category category, double offset_db) {
    const double loud = loudness_db(samples);
    const double pk = peak(samples);
    if (pk <= 0) return;
    const double to_target = std::pow(10.0, (category_target_db(category) + offset_db - loud) / 20);
    const double gain = std::min(to_target, kPeakCeiling / pk);
    for (float& s : samples) s = static_cast<float>(s * gain);
}

}  // namespace ld::sfx
