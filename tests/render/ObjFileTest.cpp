#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/Mesh.h"
#include "platform/render/ObjFile.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// A square facing +Z in its (right-handed) tool, as a polygon, with one corner by a negative index.
constexpr const char* kSquare = R"(# a square
o Square
v -0.5 -0.5 0
v 0.5 -0.5 0
v 0.5 0.5 0
v -0.5 0.5 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
usemtl none
s off
f 1/1/1 2/2/1 3/3/1 -1/4/1
)";

TEST(ObjFiles, PolygonsBecomeTrianglesMirroredIntoTheWorldWithTheirPictureKept) {
    std::string error;
    auto m = parse_obj(kSquare, error);
    ASSERT_NE(m, nullptr) << error;
    ASSERT_EQ(m->triangle_count(), 2u);
    ASSERT_EQ(m->positions.size(), 4u);
    // X is mirrored, the normal with it; v is flipped so texture rows run from the top.
    EXPECT_EQ(m->positions[1], Vec3(-0.5f, -0.5f, 0.0f));
    EXPECT_EQ(m->normals[0], Vec3(0, 0, 1));
    EXPECT_EQ(m->uvs[0], Vec2(0, 1));
    EXPECT_EQ(m->uvs[2], Vec2(1, 0));
    // The face keeps pointing where its normal says: out along +Z, in this world's winding.
    const Vec3 a = m->positions[m->indices[0]], b = m->positions[m->indices[1]],
               c = m->positions[m->indices[2]];
    EXPECT_GT(glm::dot(glm::cross(c - a, b - a), Vec3(0, 0, 1)), 0.0f);
    EXPECT_EQ(m->bounds_min, Vec3(-0.5f, -0.5f, 0.0f));
}

TEST(ObjFiles, MissingNormalsAreMadeFromTheFaces) {
    std::string error;
    auto m = parse_obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", error);
    ASSERT_NE(m, nullptr) << error;
    for (const Vec3& n : m->normals) EXPECT_NEAR(glm::dot(n, Vec3(0, 0, 1)), 1.0f, 1e-5f);
    auto shared = parse_obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 4 2\n", error);
    ASSERT_NE(shared, nullptr) << error;
    // The corner two faces share gets the average of both.
    EXPECT_NEAR(glm::length(shared->normals[0]), 1.0f, 1e-5f);
    EXPECT_GT(shared->normals[0].z, 0.1f);
    EXPECT_GT(shared->normals[0].y, 0.1f);
}

TEST(ObjFiles, EachMistakeNamesItsLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"v 0 0\n", "line 1: \"v\" needs 3 numbers"},
        {"v 0 0 0\nv 1 0 0\nvt x 0\n", "line 3"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "line 4: face corner \"4\" names no vertex"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3/7\n", "line 4: face corner \"3/7\""},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least 3 corners"},
        {"v 0 0 0\n", "no faces"},
        {"v 0 0 0\nv 1 nan 0\n", "line 2: \"v\" needs 3 numbers"},
        {"v 0 0 0\nvn inf 0 0\n", "line 2: \"vn\" needs 3 numbers"},
        {"v 0 0 1e39\n", "line 1"},
    };
    for (const auto& [text, says] : cases) {
        std::string error;
        EXPECT_EQ(parse_obj(text, error), nullptr) << text;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
}

TEST(ObjFiles, MeshAssetsComeFromTheContentFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/meshes");
    std::ofstream(dir.path() + "/meshes/square.obj") << kSquare;
    std::ofstream(dir.path() + "/meshes/broken.obj") << "f 1 2 3\n";
    HarnessOptions o;
    o.content_dir = dir.path();
    Harness h(o);
    std::string error;
    auto m = h.world().assets().load<Mesh>("meshes/square", &error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(m->triangle_count(), 2u);
    EXPECT_EQ(h.world().assets().load<Mesh>("meshes/broken", &error), nullptr);
    EXPECT_NE(error.find("broken.obj: line 1"), std::string::npos) << error;
}

}  // namespace
}  // namespace ld::test

namespace ld::test {
namespace {

// Summed over its faces: positive when every face looks out, with the same test the built-in
// shapes pass.
float volume_facing_out(const Mesh& m, int* shaded_inside) {
    float v = 0.0f;
    *shaded_inside = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        const Vec3 f = glm::cross(c - a, b - a);
        v += glm::dot(a, f) / 6.0f;
        for (int k = 0; k < 3; ++k) *shaded_inside += glm::dot(f, m.normals[m.indices[i + k]]) < 0.0f;
    }
    return v;
}

TEST(ObjFiles, AGeneratedMeshLoadsFacingTheWayTheBuiltInShapesDo) {
    Harness h;
    for (const char* name : {"primitives/sphere", "meshes/hunter_head", "meshes/carrot", "meshes/weapon_sawblade"}) {
        SCOPED_TRACE(name);
        const Asset<Mesh> m = h.world().assets().load<Mesh>(name);
        ASSERT_NE(m, nullptr);
        int inside = 0;
        EXPECT_GT(volume_facing_out(*m, &inside), 0.0f);
        EXPECT_EQ(inside, 0);
    }
    // The head is as the recipe says: its crown 0.31 m up, its face forward (+Z) of its back.
    const Asset<Mesh> head = h.world().assets().load<Mesh>("meshes/hunter_head");
    EXPECT_NEAR(head->bounds_max.y, 0.31f, 0.005f);
    EXPECT_GT(head->bounds_max.z, -head->bounds_min.z) << "the nose is at the front";
}

}  // namespace
}  // namespace ld::test
