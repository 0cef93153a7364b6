#pragma once
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace ld {

class Object;
template <class S>
class StructBuilder;

// The head bob while walking: sways the camera sideways once every two steps and up and down once a
// step, along a curve, around the camera's local position at set-up.
struct CurveControlledBob {
    static constexpr const char* kStructName = "CurveControlledBob";
    static void describe(StructBuilder<CurveControlledBob>& s);

    float horizontal_bob_range = 0.05f;  // metres at the curve's peaks
    float vertical_bob_range = 0.1f;
    // One full sway from 0 to 2: up, down through the middle, back.
    Curve bob_curve =
        Curve::smooth({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {1.5f, -1.0f}, {2.0f, 0.0f}});
    float vertical_to_horizontal_ratio = 2.0f;  // vertical cycles per sideways cycle

    void setup(Object& camera, float step_interval);
    // Advances the cycle by speed × frame time ÷ step interval and returns the camera's local
    // position at the cycle's new point.
    Vec3 do_head_bob(float speed);

    Vec3 origin() const noexcept { return origin_; }

private:
    Ref<Object> camera_;
    Vec3 origin_{0.0f};
    float step_interval_ = 1.0f;
    float cycle_x_ = 0.0f;
    float cycle_y_ = 0.0f;
};

}  // namespace ld
