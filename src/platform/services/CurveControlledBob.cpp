/*
 * Sways a camera about the position it had at set-up, by reading one curve at two phases. setup()
 * must run first; do_head_bob() then moves both phases on by a frame and returns the position,
 * leaving the caller to apply it.
 */
#include "platform/services/CurveControlledBob.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

void CurveControlledBob::describe(StructBuilder<CurveControlledBob>& s) {
    s.field("horizontalBobRange", &CurveControlledBob::horizontal_bob_range,
            "Sideways sway in metres");
    s.field("verticalBobRange", &CurveControlledBob::vertical_bob_range,
            "Up and down sway in metres");
    s.field("bobCurve", &CurveControlledBob::bob_curve, "Sway (-1..1) over one cycle");
    s.field("verticalToHorizontalRatio", &CurveControlledBob::vertical_to_horizontal_ratio,
            "Up-and-down cycles per sideways cycle");
}

void CurveControlledBob::setup(Object& camera, float step_interval) {
    camera_ = Ref<Object>(&camera);
    origin_ = camera.local_position();
    step_interval_ = step_interval;
    cycle_x_ = cycle_y_ = 0.0f;
}

// At speed 5, a frame of 0.02 s and an interval of 5, the sideways phase gains 0.02 and the
// vertical one 0.04 at the default ratio.
Vec3 CurveControlledBob::do_head_bob(float speed) {
    const Object* cam = camera_.get();
    if (!cam) return origin_;
    const float start = bob_curve.empty() ? 0.0f : bob_curve.keys().front().time;
    const float length = bob_curve.empty() ? 0.0f : bob_curve.duration() - start;
    // An interval of zero would divide by zero, so the phases stand still instead.
    if (step_interval_ > 0.0f) {
        const float advance = speed * cam->world().time().delta() / step_interval_;
        cycle_x_ += advance;
        cycle_y_ += advance * vertical_to_horizontal_ratio;
    }
    if (length > 0.0f) {
        // The remainder is kept, so on a curve of length 2 a phase of 2.1 goes on from 0.1 without
        // a jump.
        cycle_x_ = std::fmod(cycle_x_, length);
        cycle_y_ = std::fmod(cycle_y_, length);
    }
    return {origin_.x + bob_curve.evaluate(start + cycle_x_) * horizontal_bob_range,
            origin_.y + bob_curve.evaluate(start + cycle_y_) * vertical_bob_range, origin_.z};
}

}  // namespace ld
