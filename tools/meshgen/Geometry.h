#pragma once
// Small vector helpers for the mesh generator (the tools do not use the engine's maths).
#include <cmath>

#include "MeshRecipe.h"

namespace ld::meshgen {

inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 mul(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline V3 div(V3 a, V3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 normalized(V3 a, V3 fallback = {0, 1, 0}) {
    const double l = length(a);
    return l > 1e-12 ? a * (1.0 / l) : fallback;
}

// The outward side of triangle (a, b, c) in the game's left-handed axes, twice its area long.
inline V3 face_normal(V3 a, V3 b, V3 c) { return cross(c - a, b - a); }

// A rotation as a 3 x 3 matrix (rows).
struct M3 {
    V3 r0{1, 0, 0}, r1{0, 1, 0}, r2{0, 0, 1};
    V3 operator*(V3 v) const { return {dot(r0, v), dot(r1, v), dot(r2, v)}; }
};
M3 operator*(const M3& a, const M3& b);
// Euler degrees applied about Z, then X, then Y, as the scene files turn objects.
M3 euler_degrees(V3 d);

}  // namespace ld::meshgen
