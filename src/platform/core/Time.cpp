/*
 * Advances the real and game clocks once a frame in begin_frame(), then lets next_fixed_step()
 * move the fixed clock after the game clock until it returns false. Changes of scale and holds are
 * reported to the trace.
 */
#include "platform/core/Time.h"

#include <algorithm>

#include "platform/core/Trace.h"

namespace ld {

namespace {
// Sums of frame times drift in the last bits; a step that is due up to this much early still runs.
constexpr double kClockSlack = 1e-6;
}

void Time::begin_frame(double real_dt) {
    real_dt = std::max(0.0, real_dt);
    ++frame_;
    real_time_ += real_dt;
    // After a 2 second hitch the real clock gains 2 seconds, but with the default limit the game
    // gains a third of one at scale 1.
    unscaled_delta_ = static_cast<float>(std::min<double>(real_dt, max_delta_));
    delta_ = unscaled_delta_ * effective_scale();
    time_ += delta_;
}

bool Time::next_fixed_step() {
    if (stopped()) return false;
    // With game time 0.05 and the fixed clock at 0, steps end at 0.02 and 0.04; the remaining 0.01
    // carries over.
    if (fixed_time_ + kFixedStep > time_ + kClockSlack) return false;
    fixed_time_ += kFixedStep;
    return true;
}

void Time::set_time_scale(float s) {
    s = s < 0 ? 0 : s;
    if (s == scale_) return;
    scale_ = s;
    trace_change("scale", "game");
}

void Time::hold(std::string_view who) {
    if (std::find(holds_.begin(), holds_.end(), who) != holds_.end()) return;
    holds_.emplace_back(who);
    trace_change("hold", who);
}

void Time::let_go(std::string_view who) {
    auto it = std::find(holds_.begin(), holds_.end(), who);
    if (it == holds_.end()) return;
    holds_.erase(it);
    trace_change("release", who);
}

void Time::trace_change(const char* why, std::string_view who) const {
    if (!trace_ || !trace_->on()) return;
    trace_->emit("timeScale", {{"scale", static_cast<double>(scale_)},
                               {"effective", static_cast<double>(effective_scale())},
                               {"change", why},
                               {"by", who}});
}

}  // namespace ld
