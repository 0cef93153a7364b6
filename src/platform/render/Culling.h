#pragma once
// What the renderer skips and which lights each object gets: view-frustum tests and the choice of
// the lights that reach a box most. Plain math, so it is tested without GL.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace ld {

// The six planes of a view-projection matrix; a point p is inside when dot(n, p) + d >= 0 for all.
class Frustum {
public:
    explicit Frustum(const Mat4& view_projection);
    // The part of the view that lands in a rectangle of the screen, in -1..1 device coordinates.
    Frustum(const Mat4& view_projection, Vec2 ndc_min, Vec2 ndc_max);
    bool intersects_box(Vec3 min, Vec3 max) const;
    bool intersects_sphere(Vec3 centre, float radius) const;

private:
    Vec4 planes_[6];
};

// A light as the renderer sends it to the GPU.
struct FrameLight {
    enum Type : int { Directional = 0, Point = 1, Spot = 2 };
    Type type = Point;
    Vec3 position{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // the way the light travels
    Vec3 radiance{1.0f};               // colour times intensity
    float range = 10.0f;
    float cos_outer = -1.0f;  // spot: no light beyond this angle from the axis
    float cos_inner = -1.0f;  // spot: full light within this one
    uint32_t layers = 0xffffffffu;
    bool confined = false;  // lights only inside the room box (no light through walls)
    Vec3 room_min{0.0f}, room_max{0.0f};
};

constexpr int kLightsPerObject = 8;
constexpr uint8_t kNoLight = 255;

// How strongly a light reaches a box (0: not at all): its brightness times the fall-off at the
// box's nearest point; directional lights come first whatever their brightness.
float light_influence(const FrameLight& light, Vec3 box_min, Vec3 box_max);
// Up to kLightsPerObject indices into `lights` that light an object of `layer` in the box most,
// strongest first; the rest of `out` is kNoLight. Returns how many.
int choose_lights(const std::vector<FrameLight>& lights, Vec3 box_min, Vec3 box_max, int layer,
                  uint8_t out[kLightsPerObject]);

}  // namespace ld
