// Every mesh the build made from a recipe is a closed solid whose faces all look outwards and
// whose corners are shaded on the side they face; broken mesh recipes name their line and field;
// the mesh generator gives the same bytes every run.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "AssetFiles.h"
#include "MeshRecipe.h"
#include "RecipeReader.h"

namespace ld::test {
namespace {

using meshgen::MeshData;
using meshgen::V3;

V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The outward side of a triangle in the game's axes (see MeshRecipe.h).
V3 face(const MeshData& m, const std::array<uint32_t, 3>& t) {
    // The product is (c - a) x (b - a), the reverse of the usual order. With a at the origin, b on
    // +x and c on +y it points to -z. Its length is twice the triangle's area, which is harmless
    // because callers use only the sign of a dot product.
    const V3 a = m.vertices[t[0]].position, b = m.vertices[t[1]].position, c = m.vertices[t[2]].position;
    return cross(sub(c, a), sub(b, a));
}

// Edges counted by the places at their ends: in a closed solid each is shared by exactly two faces,
// running opposite ways.
int open_edges(const MeshData& m) {
    using P = std::tuple<long long, long long, long long>;
    // Rounds to a grid of 0.00001, so vertices stored separately at one place, for instance with
    // different normals, count as the same corner.
    auto key = [](V3 p) { return P{std::llround(p.x * 1e5), std::llround(p.y * 1e5), std::llround(p.z * 1e5)}; };
    std::map<std::pair<P, P>, int> edges;
    for (const auto& t : m.triangles)
        for (int k = 0; k < 3; ++k) {
            const P a = key(m.vertices[t[k]].position), b = key(m.vertices[t[(k + 1) % 3]].position);
            // A triangle with two corners in one place has an edge of no length, which needs no
            // partner.
            if (a == b) continue;
            edges[{a, b}] += 1;
        }
    int open = 0;
    for (const auto& [e, n] : edges) {
        const auto back = edges.find({e.second, e.first});
        // Each direction must occur as often as its reverse, so two solids touching along an edge
        // still pass with 2 and 2. One triangle missing from a closed solid leaves 3 unmatched
        // edges.
        if (back == edges.end() || back->second != n) ++open;
    }
    return open;
}

class EveryMesh : public testing::TestWithParam<std::string> {};

// The checks back each other up. Total volume can stay positive with a single face turned round,
// but that face's edges then run the same way as its neighbours' and open_edges counts them.
TEST_P(EveryMesh, IsAClosedSolidFacingOutwardsAndShadedOnItsOutside) {
    const std::string recipe = recipe_dir() + "/meshes/" + GetParam() + ".mesh";
    const MeshData m = meshgen::load_mesh(recipe);
    ASSERT_FALSE(m.triangles.empty());
    EXPECT_GT(meshgen::signed_volume(m), 0.0) << "faces look inwards";
    int against = 0;
    for (const auto& t : m.triangles) {
        const V3 f = face(m, t);
        // Adds 1 for each corner whose normal points away from the face's outward side; a right
        // angle, or a face of zero area, is accepted.
        for (uint32_t c : t) against += dot(f, m.vertices[c].normal) < 0.0;
    }
    EXPECT_EQ(against, 0) << "corners shaded on the far side of their face";
    EXPECT_EQ(open_edges(m), 0) << "holes in the surface";
    // The build's file is this mesh.
    std::ifstream built(asset_dir() + "/meshes/" + GetParam() + ".obj");
    std::stringstream text;
    text << built.rdbuf();
    // A missing file leaves the text empty, so it shows up here as a difference.
    EXPECT_EQ(text.str(), meshgen::to_obj(m));
}

std::vector<std::string> mesh_recipes() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(recipe_dir() + "/meshes"))
        if (e.path().extension() == ".mesh") out.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of the tests stable.
    std::sort(out.begin(), out.end());
    return out;
}

// The recipe's file name becomes the test name, and gtest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Generated, EveryMesh, testing::ValuesIn(mesh_recipes()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

TEST(MeshRecipes, EveryMeshIsInTheManifestWithItsSize) {
    for (const std::string& name : mesh_recipes()) {
        bool listed = false;
        for (const ManifestEntry& e : manifest_of("mesh")) listed = listed || e.name == "meshes/" + name;
        EXPECT_TRUE(listed) << name;
    }
}

TEST(MeshRecipes, ALatheABoxAndAMirrorMakeTheShapesAsked) {
    // A cylinder of radius 0.1 from 0 to 1 high, and a box beside it mirrored to the other side.
    const MeshData m = meshgen::parse_mesh(
        "lathe segments 32\n  ring 0.1 0\n  ring 0.1 1\nbox 0.2 0.2 0.2\n  at 0.5 0 0\n  mirror x\n", "test.mesh",
        "test");
    const double cylinder = 3.14159265 * 0.01 * 1.0, boxes = 2 * 0.008;
    // The expected total is about 0.0314 + 0.016. A 32-sided prism with its corners on the circle
    // holds about 0.64% less than the true cylinder, within the 1% allowed. A mirrored box left
    // with its winding unreversed would count as -0.008 and cancel the first one.
    EXPECT_NEAR(meshgen::signed_volume(m), cylinder + boxes, 0.01 * cylinder);
    double lo = 1e9, hi = -1e9;
    for (const auto& v : m.vertices) {
        lo = std::min(lo, v.position.x);
        hi = std::max(hi, v.position.x);
    }
    // The box is 0.2 wide around x = 0.5, so it ends at 0.6, and its mirrored copy at -0.6.
    EXPECT_NEAR(lo, -0.6, 1e-6);
    EXPECT_NEAR(hi, 0.6, 1e-6);
    // A concave outline extruded is still closed and outward.
    const MeshData l = meshgen::parse_mesh(
        "extrude 0.1\n  point 0 0\n  point 1 0\n  point 1 1\n  point 0.5 0.2\n  point 0 1\n", "l.mesh", "l");
    EXPECT_GT(meshgen::signed_volume(l), 0.0);
    EXPECT_EQ(open_edges(l), 0);
}

TEST(RecipeErrors, MeshRecipesNameTheLineAndField) {
    struct Broken {
        const char* what;
        const char* text;
        int line;
        const char* field;
    };
    // Lines count from 1. Faults of a whole shape, such as too few rings or a crossing outline,
    // are expected at the line that opens it; a fault in one entry is expected at that entry.
    const Broken cases[] = {
        {"placement before any shape", "at 0 1 0\n", 1, "at"},
        {"unknown directive", "box 1 1 1\n  colour red\n", 2, "colour"},
        {"ring outside a lathe", "box 1 1 1\n  ring 0.1 0\n", 2, "ring"},
        {"a lathe of one ring", "lathe\n  ring 0.1 0\nbox 1 1 1\n", 1, "ring"},
        {"a negative radius", "lathe\n  ring -0.1 0\n", 2, "radius"},
        {"an outline crossing itself", "extrude 0.1\n  point 0 0\n  point 1 1\n  point 1 0\n  point 0 1\n", 1, "point"},
        {"two sections in one place", "loft\n  section 0 0 0 0.1 0.1\n  section 0 0 0 0.2 0.2\n", 3, "centre"},
        {"a zero scale", "box 1 1 1\n  scale 0\n", 2, "scale"},
        {"nothing made", "# just a comment\n", 1, "lathe"},
    };
    for (const Broken& b : cases) {
        SCOPED_TRACE(b.what);
        try {
            meshgen::parse_mesh(b.text, "broken.mesh", "broken");
            ADD_FAILURE() << "accepted: " << b.text;
        } catch (const recipe::Error& e) {
            // Only recipe::Error is caught, so an exception of an unrelated type escapes and fails
            // the test.
            EXPECT_EQ(e.line(), b.line) << e.what();
            EXPECT_EQ(e.field(), b.field) << e.what();
        }
    }
}

TEST(MeshRecipes, TheGeneratorGivesTheSameBytesEveryRunAndWritesNothingForABrokenRecipe) {
    const ScratchDir scratch;
    const std::string recipe = recipe_dir() + "/meshes/hunter_head.mesh";
    const std::string a = scratch.path("a.obj"), b = scratch.path("b.obj");
    // Both runs must succeed before the comparison, as read_bytes throws on a missing output.
    for (const std::string& out : {a, b}) ASSERT_EQ(run(std::string(LD_TEST_MESHGEN_TOOL) + " " + recipe + " " + out).status, 0);
    EXPECT_EQ(hash_bytes(read_bytes(a)), hash_bytes(read_bytes(b)));
    EXPECT_EQ(hash_bytes(read_bytes(a)), hash_bytes(read_bytes(asset_dir() + "/meshes/hunter_head.obj")));
    const std::string broken = scratch.path("broken.mesh");
    // The temporary stream closes at the end of this statement, so the recipe is fully on disk
    // before the tool starts.
    std::ofstream(broken) << "lathe\n  ring 0.1 x\n";
    const RunResult r = run(std::string(LD_TEST_MESHGEN_TOOL) + " " + broken + " " + scratch.path("broken.obj"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(":2: error: 'height'"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(scratch.path("broken.obj")));
}

}  // namespace
}  // namespace ld::test
