/*
 * Keeps a sliding window of frame times, from which the readouts are computed on each call.
 */
#include "platform/render/FrameTimes.h"

#include <algorithm>

namespace ld {

// Times must not go backwards, since only the front is checked for age. The newest frame is always
// kept.
void FrameTimes::add(double at, float ms) {
    frames_.emplace_back(at, ms);
    while (frames_.size() > 1 && frames_.front().first <= at - kWindow) frames_.pop_front();
}

float FrameTimes::last() const {
    return frames_.empty() ? 0.0f : frames_.back().second;
}

float FrameTimes::average() const {
    if (frames_.empty()) return 0.0f;
    double sum = 0.0;
    for (const auto& f : frames_) sum += f.second;
    return static_cast<float>(sum / static_cast<double>(frames_.size()));
}

float FrameTimes::worst() const {
    float worst = 0.0f;
    for (const auto& f : frames_) worst = std::max(worst, f.second);
    return worst;
}

}  // namespace ld
