/*
 * Generates the built-in meshes, centred on the origin, and picks one by name. The shapes place
 * vertices through MeshBuilder, which turns each triangle to agree with its vertex normals, so
 * correct normals matter more than corner order. Round shapes come from sweeping a profile about Y
 * or from a grid, flat ones from separate quads. finish() measures the bounds and hands the mesh
 * over, so it comes last.
 */
#include "platform/render/Primitives.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ld {

namespace {
constexpr float kPi = 3.14159265358979f;
}

uint32_t MeshBuilder::vertex(Vec3 position, Vec3 normal, Vec2 uv) {
    mesh_->positions.push_back(position);
    mesh_->normals.push_back(normal);
    mesh_->uvs.push_back(uv);
    return static_cast<uint32_t>(mesh_->positions.size() - 1);
}

void MeshBuilder::triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& p = mesh_->positions;
    const auto& n = mesh_->normals;
    // The world is left-handed (+Z forward) while glm's cross product is right-handed, so a face
    // that winds counter-clockwise on screen has cross(c - a, b - a) pointing out of it.
    const Vec3 face = glm::cross(p[c] - p[a], p[b] - p[a]);
    // Callers may pass corners in either order. For (0,0,0), (1,0,0), (0,1,0) the cross product is
    // (0, 0, -1): normals of (0, 0, -1) give a dot of 3 and keep the order, normals of (0, 0, 1)
    // give -3 and swap b and c.
    if (glm::dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
    mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
}

// Corners must run round the outline, either way; a crossed order would overlap the two halves.
void MeshBuilder::quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
}

void MeshBuilder::flat_quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
    // Four new vertices per face keep neighbouring faces from sharing normals, so edges stay
    // sharp. C++ may evaluate these arguments in any order, so don't count on the vertices' order
    // in the list; the indices are right regardless.
    quad(vertex(a, normal, {0, 0}), vertex(b, normal, {1, 0}), vertex(c, normal, {1, 1}),
         vertex(d, normal, {0, 1}));
}

std::shared_ptr<Mesh> MeshBuilder::finish() {
    mesh_->compute_bounds();
    auto m = std::move(mesh_);
    // A fresh mesh replaces the moved one, so the builder can start another shape.
    mesh_ = std::make_shared<Mesh>();
    return m;
}

namespace {

// A face of the unit box seen from outside: `right` and `up` as the viewer outside sees them.
void box_face(MeshBuilder& b, Vec3 centre, Vec3 right, Vec3 up, Vec3 normal) {
    // `right` and `up` are half edges. The corners start at the viewer's top left, which gets
    // texture (0, 0), as texture rows run from the top.
    b.flat_quad(centre - right + up, centre + right + up, centre + right - up, centre - right - up,
                normal);
}

// A surface of revolution about Y: `profile(t, (radius, y), outward normal in (radial, y))` gives
// each ring from t = 0 (bottom) to 1 (top).
template <class Profile>
void revolve(MeshBuilder& b, int segments, int rings, Profile profile) {
    std::vector<uint32_t> prev, cur;
    float prev_radius = 0.0f;
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        Vec2 rz, nrz;  // (radius, y) and the profile's outward normal in (radial, y)
        profile(t, rz, nrz);
        cur.clear();
        // The last column repeats the first position with u = 1 instead of 0; sharing it would
        // squeeze the whole texture backwards into the last segment.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float a = u * 2.0f * kPi;
            const Vec3 radial(std::sin(a), 0.0f, std::cos(a));
            const Vec3 p = radial * rz.x + Vec3(0, rz.y, 0);
            const Vec3 n = normalized_or_zero(radial * nrz.x + Vec3(0, nrz.y, 0));
            cur.push_back(b.vertex(p, n, {u, 1.0f - t}));
        }
        // A ring of radius 0 is a pole: only one triangle of each quad touching it has an area.
        if (r > 0)
            for (int s = 0; s < segments; ++s) {
                const size_t i = static_cast<size_t>(s);
                // Compared with a small threshold because cos at a sphere's pole rounds to nearly
                // zero, not exactly zero.
                if (prev_radius > 1e-5f) b.triangle(prev[i], prev[i + 1], cur[i + 1]);
                if (rz.x > 1e-5f) b.triangle(prev[i], cur[i + 1], cur[i]);
            }
        std::swap(prev, cur);
        prev_radius = rz.x;
    }
}

void disc(MeshBuilder& b, int segments, float y, float radius, Vec3 normal) {
    const uint32_t centre = b.vertex({0, y, 0}, normal, {0.5f, 0.5f});
    uint32_t last = 0;
    for (int s = 0; s <= segments; ++s) {
        const float a = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
        const Vec3 p(std::sin(a) * radius, y, std::cos(a) * radius);
        // At radius 0.5 the coordinates run from 0 to 1, so the circle just touches the texture's
        // edges.
        const uint32_t v = b.vertex(p, normal, {0.5f + p.x, 0.5f - p.z});
        // The first pass only places a rim vertex, as a triangle needs two of them.
        if (s > 0) b.triangle(centre, last, v);
        last = v;
    }
}

}  // namespace

// Six faces of four vertices: 24 vertices and 12 triangles, since a corner needs a different
// normal on each face it touches.
std::shared_ptr<Mesh> make_box() {
    MeshBuilder b;
    box_face(b, {0, 0, -0.5f}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});   // front (seen looking +Z)
    box_face(b, {0, 0, 0.5f}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 1});    // back
    box_face(b, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 0.5f, 0}, {1, 0, 0});     // right
    box_face(b, {-0.5f, 0, 0}, {0, 0, -0.5f}, {0, 0.5f, 0}, {-1, 0, 0});  // left
    box_face(b, {0, 0.5f, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});     // top
    box_face(b, {0, -0.5f, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, -1, 0});  // bottom
    return b.finish();
}

// One-sided, facing up.
std::shared_ptr<Mesh> make_plane() {
    MeshBuilder b;
    box_face(b, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
    return b.finish();
}

// One-sided, facing -Z, so it is seen by a viewer looking along +Z.
std::shared_ptr<Mesh> make_quad() {
    MeshBuilder b;
    box_face(b, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return b.finish();
}

std::shared_ptr<Mesh> make_cylinder(int segments) {
    MeshBuilder b;
    // One band of quads is enough for a straight side. The caps bring their own rim vertices, so
    // the rim shades as a hard edge.
    revolve(b, segments, 1, [](float t, Vec2& p, Vec2& n) {
        p = {0.5f, t - 0.5f};
        n = {1, 0};
    });
    disc(b, segments, 0.5f, 0.5f, {0, 1, 0});
    disc(b, segments, -0.5f, 0.5f, {0, -1, 0});
    return b.finish();
}

std::shared_ptr<Mesh> make_sphere(int segments, int rings) {
    MeshBuilder b;
    revolve(b, segments, rings, [](float t, Vec2& p, Vec2& n) {
        // Equal steps of angle, not height: t = 0 gives -90 degrees at the bottom pole, t = 0.5
        // the equator at radius 0.5.
        const float a = (t - 0.5f) * kPi;  // latitude from the south pole up
        n = {std::cos(a), std::sin(a)};
        p = n * 0.5f;
    });
    return b.finish();
}

std::shared_ptr<Mesh> make_capsule(int segments, int rings) {
    MeshBuilder b;
    // Two hemispheres of radius 0.5 joined by a cylinder of height 1; one ring list, bottom to top.
    const int total = 2 * rings + 1;
    revolve(b, segments, total, [rings, total](float t, Vec2& p, Vec2& n) {
        // Recovers the ring number from t; rounding matters, as truncating a value just below a
        // whole number would repeat the ring before. With 8 rings, total is 17: rings 0 to 8 form
        // the lower half and 9 to 17 the upper. Rings 8 and 9 both have radius 0.5, at y -0.5 and
        // 0.5, and the band between them is the cylinder.
        const int r = static_cast<int>(std::lround(t * static_cast<float>(total)));
        if (r <= rings) {
            const float a = (static_cast<float>(r) / static_cast<float>(rings) - 1.0f) * 0.5f * kPi;
            n = {std::cos(a), std::sin(a)};
            p = n * 0.5f + Vec2(0, -0.5f);
        } else {
            const float a =
                (static_cast<float>(r - rings - 1) / static_cast<float>(rings)) * 0.5f * kPi;
            n = {std::cos(a), std::sin(a)};
            p = n * 0.5f + Vec2(0, 0.5f);
        }
    });
    return b.finish();
}

std::shared_ptr<Mesh> make_cone(int segments) {
    MeshBuilder b;
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    const Vec2 side_normal = glm::normalize(Vec2(1.0f, 0.5f));
    // Each segment has its own apex vertex, with the normal of the segment's middle angle, because
    // no single normal at the tip would suit every side.
    for (int s = 0; s < segments; ++s) {
        const float u0 = static_cast<float>(s) / static_cast<float>(segments);
        const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
        const float a0 = u0 * 2.0f * kPi, a1 = u1 * 2.0f * kPi, am = (a0 + a1) * 0.5f;
        auto n_at = [&](float a) {
            return Vec3(std::sin(a) * side_normal.x, side_normal.y, std::cos(a) * side_normal.x);
        };
        const uint32_t p0 =
            b.vertex({std::sin(a0) * 0.5f, -0.5f, std::cos(a0) * 0.5f}, n_at(a0), {u0, 1});
        const uint32_t p1 =
            b.vertex({std::sin(a1) * 0.5f, -0.5f, std::cos(a1) * 0.5f}, n_at(a1), {u1, 1});
        const uint32_t apex = b.vertex({0, 0.5f, 0}, n_at(am), {(u0 + u1) * 0.5f, 0});
        b.triangle(p0, p1, apex);
    }
    disc(b, segments, -0.5f, 0.5f, {0, -1, 0});
    return b.finish();
}

std::shared_ptr<Mesh> make_torus(int segments, int sides) {
    MeshBuilder b;
    // The radii add up to 0.5, so the ring is 1 across and 0.3 high.
    constexpr float kMajor = 0.35f, kMinor = 0.15f;
    std::vector<uint32_t> grid;
    for (int s = 0; s <= segments; ++s) {
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        const Vec3 radial(std::sin(u * 2 * kPi), 0, std::cos(u * 2 * kPi));
        for (int k = 0; k <= sides; ++k) {
            const float v = static_cast<float>(k) / static_cast<float>(sides);
            const float a = v * 2 * kPi;
            const Vec3 n = radial * std::cos(a) + Vec3(0, std::sin(a), 0);
            grid.push_back(b.vertex(radial * kMajor + n * kMinor, n, {u, v}));
        }
    }
    // Each step around the ring stores sides + 1 vertices, the extra one closing the texture seam:
    // with 12 sides, at(2, 3) is 2 * 13 + 3 = 29.
    const auto at = [&](int s, int k) { return grid[static_cast<size_t>(s * (sides + 1) + k)]; };
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < sides; ++k)
            b.quad(at(s, k), at(s + 1, k), at(s + 1, k + 1), at(s, k + 1));
    return b.finish();
}

std::shared_ptr<Mesh> make_wedge() {
    MeshBuilder b;
    const float h = 0.5f;
    // The slope climbs from the bottom edge at -Z to the top edge at +Z, so its normal leans up
    // and towards -Z.
    const Vec3 slope_n = glm::normalize(Vec3(0, 1, -1));
    b.flat_quad({-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}, slope_n);
    box_face(b, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});    // back, full height
    box_face(b, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});  // bottom
    for (float x : {-h, h}) {
        const Vec3 n(x > 0 ? 1.0f : -1.0f, 0, 0);
        // The same corner order serves both ends; triangle() flips the one that would face
        // inwards.
        b.triangle(b.vertex({x, -h, -h}, n, {0, 1}), b.vertex({x, -h, h}, n, {1, 1}),
                   b.vertex({x, h, h}, n, {1, 0}));
    }
    return b.finish();
}

std::shared_ptr<Mesh> make_stairs(int steps) {
    if (steps < 1) steps = 1;
    MeshBuilder b;
    const float h = 0.5f, n = static_cast<float>(steps);
    // Rise and depth are equal, so one function serves both: with 4 steps, at(0) is -0.5, at(1) is
    // -0.25 and at(4) is 0.5.
    const auto at = [&](int i) {
        return -h + static_cast<float>(i) / n;
    };  // z of column i, y of row i
    // Every face is cut at the same lattice of step edges, so neighbouring faces share whole edges
    // and no crack can open along a T-junction.
    for (int i = 0; i < steps; ++i) {
        const float z0 = at(i), z1 = at(i + 1), y0 = at(i), y1 = at(i + 1);
        b.flat_quad({-h, y1, z0}, {h, y1, z0}, {h, y1, z1}, {-h, y1, z1}, {0, 1, 0});   // tread
        b.flat_quad({-h, y1, z0}, {h, y1, z0}, {h, y0, z0}, {-h, y0, z0}, {0, 0, -1});  // riser
        b.flat_quad({h, y1, h}, {-h, y1, h}, {-h, y0, h}, {h, y0, h}, {0, 0, 1});  // back, one row
        b.flat_quad({-h, -h, z0}, {h, -h, z0}, {h, -h, z1}, {-h, -h, z1},
                    {0, -1, 0});  // bottom, one column
        // Column i is i + 1 cells high, so 4 steps take 1 + 2 + 3 + 4 = 10 quads on each side.
        for (int row = 0; row <= i; ++row) {
            const float ya = at(row), yb = at(row + 1);
            b.flat_quad({h, yb, z0}, {h, yb, z1}, {h, ya, z1}, {h, ya, z0}, {1, 0, 0});
            b.flat_quad({-h, yb, z1}, {-h, yb, z0}, {-h, ya, z0}, {-h, ya, z1}, {-1, 0, 0});
        }
    }
    return b.finish();
}

std::shared_ptr<Mesh> make_primitive(std::string_view name) {
    if (name == "box") return make_box();
    if (name == "plane") return make_plane();
    if (name == "quad") return make_quad();
    if (name == "cylinder") return make_cylinder();
    if (name == "sphere") return make_sphere();
    if (name == "capsule") return make_capsule();
    if (name == "cone") return make_cone();
    if (name == "torus") return make_torus();
    if (name == "wedge") return make_wedge();
    if (name.substr(0, 6) == "stairs") {
        const std::string_view count = name.substr(6);
        if (count.empty()) return make_stairs();
        int steps = 0;
        const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), steps);
        // The whole suffix must be a number from 1 to 256: "stairs12" works, while "stairs0" and
        // "stairs4x" give none. Side quads grow with the square of the steps, and 256 already
        // needs 32896 on each side.
        if (ec == std::errc() && end == count.data() + count.size() && steps >= 1 && steps <= 256)
            return make_stairs(steps);
    }
    // Mesh::load_asset turns this into an error that lists the known names; a new shape needs
    // adding there too.
    return nullptr;
}

}  // namespace ld
