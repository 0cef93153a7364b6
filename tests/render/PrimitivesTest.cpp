/*
 * Measures generated meshes and compares them with what geometry says they should be. The helpers
 * walk the index list three at a time and return a volume, a count of wrongly wound triangles or a
 * count of unmatched edges. The main test runs a table of shapes through them once indices and
 * normals are known to be readable. The last test also loads shapes through the world's assets and
 * reads the error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

constexpr float kPi = 3.14159265f;

// Volume by the divergence theorem, with front faces counter-clockwise on screen (in this
// left-handed world cross(c - a, b - a) points out). Positive only if every face winds outwards.
float signed_volume(const Mesh& m) {
    float v = 0.0f;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                   c = m.positions[m.indices[t + 2]];
        // The triangle and the origin span a tetrahedron of this signed volume. Subtracting a from
        // b and c first would change nothing, as the extra terms are perpendicular to a.
        v += glm::dot(a, glm::cross(c, b)) / 6.0f;
    }
    return v;
}

// Triangles whose winding disagrees with their own vertex normals.
int misoriented(const Mesh& m) {
    int bad = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        const Vec3 face =
            glm::cross(m.positions[c] - m.positions[a], m.positions[b] - m.positions[a]);
        // A triangle without area has a zero cross product and is not counted.
        if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) < 0.0f) ++bad;
    }
    return bad;
}

// A closed surface uses every edge (between positions) once in each direction.
int open_edges(const Mesh& m) {
    using P = std::tuple<float, float, float>;
    auto key = [&](uint32_t i) {
        // Corners are matched by place, not by index, since vertices with different normals may
        // share a point. Rounding to 0.0001 joins small float differences: 0.50001 and 0.5 both
        // give 0.5.
        const Vec3 p = glm::round(m.positions[i] * 1e4f) / 1e4f;
        return P{p.x, p.y, p.z};
    };
    std::map<std::pair<P, P>, int> edges;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const P a = key(m.indices[t + e]), b = key(m.indices[t + (e + 1) % 3]);
            if (a == b) continue;
            // A neighbour walks the shared edge from b to a and brings both entries back to 0. A
            // rim edge without a neighbour leaves +1 and -1, so it adds two to the result.
            ++edges[{a, b}];
            --edges[{b, a}];
        }
    int open = 0;
    for (const auto& [edge, n] : edges) open += n != 0;
    return open;
}

TEST(Primitives, EveryShapeIsUnitSizedClosedAndWindsOutwards) {
    struct Case {
        const char* name;
        Vec3 size;     // of the bounds
        float volume;  // of the ideal shape (0: an open surface)
    };
    // Stairs add up their columns: 8 steps make 1 + 2 + ... + 8 = 36 blocks of 1/64, 3 steps make
    // 6 of 1/9. The torus has radii 0.35 and 0.15, so it is 2 * (0.35 + 0.15) = 1 wide.
    const Case cases[] = {
        {"box", {1, 1, 1}, 1.0f},
        {"plane", {1, 0, 1}, 0.0f},
        {"quad", {1, 1, 0}, 0.0f},
        {"cylinder", {1, 1, 1}, kPi / 4},
        {"sphere", {1, 1, 1}, kPi / 6},
        {"capsule", {1, 2, 1}, kPi / 4 + kPi / 6},
        {"cone", {1, 1, 1}, kPi / 12},
        {"torus", {1, 0.3f, 1}, 2 * kPi * kPi * 0.35f * 0.15f * 0.15f},
        {"wedge", {1, 1, 1}, 0.5f},
        {"stairs", {1, 1, 1}, 36.0f / 64.0f},
        {"stairs3", {1, 1, 1}, 6.0f / 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = make_primitive(c.name);
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->indices.empty());
        ASSERT_EQ(m->normals.size(), m->positions.size());
        ASSERT_EQ(m->uvs.size(), m->positions.size());
        // misoriented() and the other helpers index without a check, so a bad index has to end the
        // test here.
        for (uint32_t i : m->indices) ASSERT_LT(i, m->positions.size());
        for (const Vec3& n : m->normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
        for (const Vec2& uv : m->uvs) {
            ASSERT_GE(uv.x, -1e-4f);
            ASSERT_LE(uv.x, 1.0001f);
            ASSERT_GE(uv.y, -1e-4f);
            ASSERT_LE(uv.y, 1.0001f);
        }
        const Vec3 size = m->bounds_max - m->bounds_min;
        EXPECT_NEAR(size.x, c.size.x, 1e-3f);
        EXPECT_NEAR(size.y, c.size.y, 1e-3f);
        EXPECT_NEAR(size.z, c.size.z, 1e-3f);
        EXPECT_NEAR(glm::length(m->bounds_min + m->bounds_max), 0.0f, 1e-3f)
            << "centred on the origin";
        EXPECT_EQ(misoriented(*m), 0);
        // The volume sum of an open surface would depend on where the origin lies, so it is taken
        // for closed shapes.
        if (c.volume > 0.0f) {
            EXPECT_EQ(open_edges(*m), 0);
            EXPECT_NEAR(signed_volume(*m), c.volume, c.volume * 0.05f)
                << "facets cut a little off round shapes";
        }
    }
}

TEST(Primitives, FlatShapesFaceTheirDocumentedWay) {
    auto plane = make_primitive("plane");
    auto quad = make_primitive("quad");
    for (const Vec3& n : plane->normals) EXPECT_EQ(n, Vec3(0, 1, 0));
    for (const Vec3& n : quad->normals) EXPECT_EQ(n, Vec3(0, 0, -1));
}

TEST(Primitives, StairsTakeAStepCountAndBadNamesAreReported) {
    EXPECT_GT(make_primitive("stairs12")->triangle_count(),
              make_primitive("stairs")->triangle_count());
    // A step count that is zero, negative or no number gives null, as an unknown name does.
    for (const char* bad : {"stairs0", "stairsx", "stairs-2", "cube", ""})
        EXPECT_EQ(make_primitive(bad), nullptr) << bad;

    Harness h;
    std::string error;
    EXPECT_NE(h.world().assets().load<Mesh>("primitives/torus", &error), nullptr);
    EXPECT_EQ(h.world().assets().load<Mesh>("primitives/cube", &error), nullptr);
    // These two searches read the message of the load just above, before the next load reuses the
    // string.
    EXPECT_NE(error.find("no primitive \"cube\""), std::string::npos) << error;
    EXPECT_NE(error.find("stairsN"), std::string::npos) << "the message lists the names: " << error;
    EXPECT_EQ(h.world().assets().load<Mesh>("meshes/nothing_here", &error), nullptr);
    EXPECT_NE(error.find("meshes/nothing_here.obj"), std::string::npos) << error;
}

}  // namespace
}  // namespace ld::test
