/*
 * Tests boxes and spheres against the planes of a view, and ranks lights by how much they reach a
 * box. A Frustum works out its planes once and its tests only read them. choose_lights scores
 * lights through light_influence, which for spots asks sphere_in_cone, and keeps the strongest in
 * a short sorted list. The tests lean towards keeping: something just outside a corner of the view
 * may still pass.
 */
#include "platform/render/Culling.h"

#include <algorithm>
#include <cmath>

namespace ld {

Frustum::Frustum(const Mat4& m) : Frustum(m, Vec2(-1.0f), Vec2(1.0f)) {}

Frustum::Frustum(const Mat4& m, Vec2 lo, Vec2 hi) {
    // Rows of the matrix combine into the planes (Gribb and Hartmann): x >= lo.x w is
    // r0 - lo.x r3 >= 0, and so on.
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const Vec4 p[6] = {r0 - lo.x * r3, hi.x * r3 - r0, r1 - lo.y * r3,
                       hi.y * r3 - r1, r3 + r2,        r3 - r2};
    for (int i = 0; i < 6; ++i) {
        // Dividing by the normal's length makes dot(n, p) + d a distance in world units, which
        // intersects_sphere compares with a radius. A zero normal stays undivided.
        const float len = glm::length(Vec3(p[i]));
        planes_[i] = len > 0.0f ? p[i] / len : p[i];
    }
}

bool Frustum::intersects_box(Vec3 min, Vec3 max) const {
    for (const Vec4& pl : planes_) {
        // The box's corner furthest along the plane's normal.
        const Vec3 far(pl.x >= 0 ? max.x : min.x, pl.y >= 0 ? max.y : min.y,
                       pl.z >= 0 ? max.z : min.z);
        // If even this corner is behind one plane, the whole box is.
        if (glm::dot(Vec3(pl), far) + pl.w < 0.0f) return false;
    }
    return true;
}

bool Frustum::intersects_sphere(Vec3 c, float r) const {
    for (const Vec4& pl : planes_)
        if (glm::dot(Vec3(pl), c) + pl.w < -r) return false;
    return true;
}

namespace {

float luminance(Vec3 c) {
    return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}

// Conservative: false only when the sphere lies wholly outside the cone.
bool sphere_in_cone(const FrameLight& l, Vec3 centre, float radius) {
    if (l.cos_outer <= 0.0f) return true;  // a cone of 180 degrees or more: nothing to cut
    const Vec3 v = centre - l.position;
    const float along = glm::dot(v, l.direction);
    const float across = std::sqrt(std::max(glm::dot(v, v) - along * along, 0.0f));
    const float sin_outer = std::sqrt(std::max(1.0f - l.cos_outer * l.cos_outer, 0.0f));
    // Signed distance from the centre to the cone's side. With a 60 degree half-angle, along 0 and
    // across 2 give 0.5 * 2 - 0 = 1, so a sphere of radius 1 just touches.
    const float closest = l.cos_outer * across - along * sin_outer;
    return closest <= radius && along >= -radius;
}

}  // namespace

float light_influence(const FrameLight& l, Vec3 box_min, Vec3 box_max) {
    const float brightness = luminance(l.radiance);
    if (brightness <= 0.0f) return 0.0f;
    if (l.confined && (glm::any(glm::lessThan(box_max, l.room_min)) ||
                       glm::any(glm::greaterThan(box_min, l.room_max))))
        return 0.0f;
    if (l.type == FrameLight::Directional) return 1e6f + brightness;
    if (l.range <= 0.0f) return 0.0f;
    // A light inside the box is its own nearest point, at distance 0.
    const Vec3 nearest = glm::clamp(l.position, box_min, box_max);
    const float d2 = glm::dot(nearest - l.position, nearest - l.position);
    if (d2 >= l.range * l.range) return 0.0f;
    if (l.type == FrameLight::Spot) {
        const Vec3 centre = 0.5f * (box_min + box_max);
        if (!sphere_in_cone(l, centre, 0.5f * glm::length(box_max - box_min))) return 0.0f;
    }
    // At half the range d2 is a quarter of the range squared, x is 0.75 and the light scores
    // 0.5625 of its brightness.
    const float x = 1.0f - d2 / (l.range * l.range);
    return brightness * x * x;
}

int choose_lights(const std::vector<FrameLight>& lights, Vec3 box_min, Vec3 box_max, int layer,
                  uint8_t out[kLightsPerObject]) {
    struct Pick {
        float influence;
        uint8_t index;
    };
    Pick best[kLightsPerObject];
    int n = 0;
    // A layer outside 0..31 matches no light, and the shift stays defined.
    const uint32_t bit = layer >= 0 && layer < 32 ? (1u << layer) : 0u;
    // Indices must fit a byte below kNoLight, so only the first 255 lights are considered.
    const size_t count = std::min<size_t>(lights.size(), kNoLight);
    for (size_t i = 0; i < count; ++i) {
        if (!(lights[i].layers & bit)) continue;
        const float f = light_influence(lights[i], box_min, box_max);
        if (f <= 0.0f) continue;
        if (n == kLightsPerObject && f <= best[n - 1].influence) continue;
        // Insertion into the short list, strongest first.
        int j = n < kLightsPerObject ? n++ : n - 1;
        // A full list starts at its last slot, so the weakest pick is overwritten. Equal scores
        // keep the order of `lights`.
        while (j > 0 && best[j - 1].influence < f) {
            best[j] = best[j - 1];
            --j;
        }
        best[j] = Pick{f, static_cast<uint8_t>(i)};
    }
    for (int i = 0; i < kLightsPerObject; ++i) out[i] = i < n ? best[i].index : kNoLight;
    return n;
}

}  // namespace ld
