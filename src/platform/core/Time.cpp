#include "platform/core/Time.h"

#include <algorithm>

namespace ld {

namespace {
// Sums of frame times drift in the last bits; a step that is due up to this much early still runs.
constexpr double kClockSlack = 1e-6;
}

void Time::begin_frame(double real_dt) {
    real_dt = std::max(0.0, real_dt);
    ++frame_;
    real_time_ += real_dt;
    unscaled_delta_ = static_cast<float>(std::min<double>(real_dt, max_delta_));
    delta_ = unscaled_delta_ * scale_;
    time_ += delta_;
}

bool Time::next_fixed_step() {
    if (scale_ <= 0.0f) return false;
    if (fixed_time_ + kFixedStep > time_ + kClockSlack) return false;
    fixed_time_ += kFixedStep;
    return true;
}

}  // namespace ld
