/*
 * Composes the rotation matrices used to place shapes, with euler_degrees building its result
 * through the matrix product above it.
 */
#include "Geometry.h"

namespace ld::meshgen {

M3 operator*(const M3& a, const M3& b) {
    // M3 holds rows, so b's columns are gathered first.
    const V3 c0{b.r0.x, b.r1.x, b.r2.x}, c1{b.r0.y, b.r1.y, b.r2.y}, c2{b.r0.z, b.r1.z, b.r2.z};
    M3 m;
    m.r0 = {dot(a.r0, c0), dot(a.r0, c1), dot(a.r0, c2)};
    m.r1 = {dot(a.r1, c0), dot(a.r1, c1), dot(a.r1, c2)};
    m.r2 = {dot(a.r2, c0), dot(a.r2, c1), dot(a.r2, c2)};
    return m;
}

M3 euler_degrees(V3 d) {
    constexpr double k = 3.14159265358979323846 / 180.0;
    const double cx = std::cos(d.x * k), sx = std::sin(d.x * k);
    const double cy = std::cos(d.y * k), sy = std::sin(d.y * k);
    const double cz = std::cos(d.z * k), sz = std::sin(d.z * k);
    // Rows not set below keep M3's identity defaults, such as rx.r0 = (1, 0, 0).
    M3 rx, ry, rz;
    rx.r1 = {0, cx, -sx};
    rx.r2 = {0, sx, cx};
    ry.r0 = {cy, 0, sy};
    ry.r2 = {-sy, 0, cy};
    rz.r0 = {cz, -sz, 0};
    rz.r1 = {sz, cz, 0};
    return ry * rx * rz;
}

}  // namespace ld::meshgen
