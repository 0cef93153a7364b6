#pragma once
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace ld {

class Camera;
template <class S>
class StructBuilder;

// Widens the camera's field of view when running starts and brings it back when it stops. The
// owner starts kick_up() or kick_down() as its own timed sequences; stopping one half-way and
// starting the other goes on from the field of view reached.
struct FovKick {
    static constexpr const char* kStructName = "FovKick";
    static void describe(StructBuilder<FovKick>& s);

    float fov_increase = 3.0f;      // degrees added at the top of the kick
    float time_to_increase = 1.0f;  // seconds from rest to the top
    float time_to_decrease = 1.0f;  // seconds from the top back to rest
    Curve increase_curve =
        Curve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});  // 0..1 over the kick

    // Remembers the camera and its field of view at rest.
    void setup(Camera& camera);
    Task kick_up();
    Task kick_down();

    float rest_fov() const noexcept { return rest_fov_; }
    // A new field of view at rest (the player's setting), kept through a kick under way.
    void set_rest_fov(float fov);
    // 0 at rest, 1 at the top.
    float progress() const noexcept { return progress_; }

private:
    void apply();
    Ref<Camera> camera_;
    float rest_fov_ = 60.0f;
    float progress_ = 0.0f;
};

}  // namespace ld
