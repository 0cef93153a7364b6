#pragma once
// World axes: +X right, +Y up, +Z forward. Angles are in degrees wherever a designer sets them.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <vector>

namespace ld {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

// Rotation from Euler angles in degrees, applied about Z, then X, then Y (roll, pitch, yaw).
Quat euler_degrees(Vec3 degrees);
Quat euler_degrees(float x, float y, float z);
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 to_euler_degrees(const Quat& q);
// Rotation of `degrees` about `axis` (any length but zero).
Quat angle_axis(float degrees, Vec3 axis);
// Rotation that turns +Z onto `forward` keeping `up` as close to +Y as possible.
Quat look_rotation(Vec3 forward, Vec3 up = kUp);
// Angle in degrees between two directions; 0 when either is (almost) zero.
float angle_between(Vec3 a, Vec3 b);
float move_towards(float current, float target, float max_delta);
Vec3 move_towards(Vec3 current, Vec3 target, float max_delta);
// Scales to length 1; a (near) zero vector stays zero.
Vec3 normalized_or_zero(Vec3 v);
Vec3 project_on_plane(Vec3 v, Vec3 normal);

// A piecewise curve of keys with tangents, evaluated by cubic Hermite interpolation and clamped at
// its ends (head bob, animation tracks).
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float in_tangent = 0.0f;
    float out_tangent = 0.0f;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);
    float evaluate(float time) const;
    const std::vector<CurveKey>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    float duration() const { return keys_.empty() ? 0.0f : keys_.back().time; }
    // Keys given only by time and value get smooth tangents from their neighbours.
    static Curve smooth(std::vector<Vec2> points);

private:
    std::vector<CurveKey> keys_;
};

// A set of layers as bits; layer n is bit n.
struct LayerMask {
    uint32_t bits = 0;
    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u); }
    static constexpr LayerMask everything() { return LayerMask{0xffffffffu}; }
    static constexpr LayerMask of(int layer) { return LayerMask{1u << layer}; }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace ld
