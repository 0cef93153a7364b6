/*
 * Moves a camera's field of view between its rest value and a widened one, a step per frame.
 * kick_up() and kick_down() are coroutines that drive one shared progress value towards 1 or 0,
 * and apply() turns it into a field of view, so either can take over where the other was stopped.
 * setup() must run first, as both sequences end when they find no camera.
 */
#include "platform/services/FovKick.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace ld {

void FovKick::describe(StructBuilder<FovKick>& s) {
    s.field("fovIncrease", &FovKick::fov_increase, "Degrees the field of view widens by");
    s.field("timeToIncrease", &FovKick::time_to_increase, "Seconds to widen");
    s.field("timeToDecrease", &FovKick::time_to_decrease, "Seconds to narrow back");
    s.field("increaseCurve", &FovKick::increase_curve,
            "Share of the widening (0..1) over the kick's course (0..1)");
}

void FovKick::setup(Camera& camera) {
    camera_ = Ref<Camera>(&camera);
    rest_fov_ = camera.field_of_view;
    progress_ = 0.0f;
}

void FovKick::apply() {
    Camera* cam = camera_.get();
    if (!cam) return;
    float share = progress_;
    if (!increase_curve.empty()) {
        // Progress is stretched over the curve's own time span: with keys from 0 to 2, progress
        // 0.25 samples it at 0.5.
        const float t0 = increase_curve.keys().front().time, t1 = increase_curve.keys().back().time;
        share = increase_curve.evaluate(t0 + progress_ * (t1 - t0));
    }
    // At rest the curve is left out, so the exact rest value comes back even if the curve does not
    // start at 0.
    cam->field_of_view = progress_ <= 0.0f ? rest_fov_ : rest_fov_ + share * fov_increase;
}

Task FovKick::kick_up() {
    while (progress_ < 1.0f) {
        co_await next_frame();
        // Looked up again after each wait, since the camera may have gone in between.
        const Camera* cam = camera_.get();
        if (!cam) co_return;
        const float dt = cam->time().delta();
        progress_ =
            time_to_increase > 0.0f ? std::min(1.0f, progress_ + dt / time_to_increase) : 1.0f;
        apply();
    }
}

Task FovKick::kick_down() {
    while (progress_ > 0.0f) {
        co_await next_frame();
        const Camera* cam = camera_.get();
        if (!cam) co_return;
        const float dt = cam->time().delta();
        progress_ =
            time_to_decrease > 0.0f ? std::max(0.0f, progress_ - dt / time_to_decrease) : 0.0f;
        apply();
    }
}

}  // namespace ld
