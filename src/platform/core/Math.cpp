/*
 * Converts rotations to and from degrees, offers small vector helpers and evaluates keyed curves.
 * Both Euler directions share the order qy * qx * qz, so a change to one must be mirrored in the
 * other. Zero-length axes and directions get a fixed result instead of a division by zero. A curve
 * sorts its keys on construction, and evaluation relies on that order for its binary search.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace ld {

Quat euler_degrees(Vec3 d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

Quat euler_degrees(float x, float y, float z) { return euler_degrees(Vec3{x, y, z}); }

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
    // Adding 360 to a tiny negative such as -1e-8 rounds to exactly 360, which has to become 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 to_euler_degrees(const Quat& qin) {
    // Inverse of q = qy * qx * qz: read the rotated basis.
    const Quat q = glm::normalize(qin);
    const glm::mat3 m = glm::mat3_cast(q);
    // m[c][r]: column c is the image of axis c.
    const float sx = -m[2][1];  // -(rotated forward).y
    float x, y, z;
    // Within about 0.26 degrees of a vertical pitch cos x is almost 0, and both atan2 calls below
    // would work on rounding noise.
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        // Yaw and roll now turn about the same axis, so yaw takes the whole turn: (90, 30, 10)
        // comes back as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat angle_axis(float degrees, Vec3 axis) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return Quat{1, 0, 0, 0};
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

Quat look_rotation(Vec3 forward, Vec3 up) {
    const float len = glm::length(forward);
    if (len < 1e-9f) return Quat{1, 0, 0, 0};
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // `up` is zero or parallel to the view. Looking straight up falls back to kForward, which
    // gives right = -X and up = +Z.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.y) < 0.9f ? kUp : kForward, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float angle_between(Vec3 a, Vec3 b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)));
}

float move_towards(float current, float target, float max_delta) {
    if (std::fabs(target - current) <= max_delta) return target;
    return current + (target > current ? max_delta : -max_delta);
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= max_delta || len < 1e-12f) return target;
    return current + d / len * max_delta;
}

Vec3 normalized_or_zero(Vec3 v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3{0.0f};
}

Vec3 project_on_plane(Vec3 v, Vec3 normal) {
    const float n2 = glm::dot(normal, normal);
    if (n2 < 1e-12f) return v;
    return v - normal * (glm::dot(v, normal) / n2);
}

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time keep their given order and form a step: from that time on,
    // the later key starts the next segment.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

Curve Curve::smooth(std::vector<Vec2> points) {
    std::vector<CurveKey> keys;
    keys.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        float t = 0.0f;
        if (points.size() > 1) {
            // The slope runs from the previous to the next point, one-sided at the ends: (0,0),
            // (1,2), (2,0) get slopes 2, 0 and -2. Neighbours are taken in list order, before
            // sorting, so pass points by ascending x.
            const Vec2 a = points[i == 0 ? 0 : i - 1];
            const Vec2 b = points[i + 1 == points.size() ? i : i + 1];
            if (b.x - a.x > 1e-9f) t = (b.y - a.y) / (b.x - a.x);
        }
        keys.push_back({points[i].x, points[i].y, t, t});
    }
    return Curve(std::move(keys));
}

float Curve::evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The clamps above guarantee a key on both sides, so `it` is neither begin nor end.
    const auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                                     [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& k1 = *it;
    const CurveKey& k0 = *(it - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 1e-9f) return k1.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time, hence the factor dt. With flat tangents from (0,0) to
    // (2,10), time 0.5 gives s = 0.25, h01 = 0.15625 and a value of 1.5625.
    return h00 * k0.value + h10 * dt * k0.out_tangent + h01 * k1.value + h11 * dt * k1.in_tangent;
}

}  // namespace ld
