// The web build's agents keep their corridor with PathCorridor over the navigation module's
// queries; here it walks beside Detour's own corridor over the same mesh and must agree with it.
#if !defined(__EMSCRIPTEN__)

#include <gtest/gtest.h>

#include <vector>

#include "platform/nav/Navigation.h"
#include "platform/nav/detail/NavMesh.h"
#include "platform/nav/detail/PathCorridor.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

using Ours = detail::PathCorridor<dtNavMeshQuery, dtQueryFilter, dtPolyRef>;

// A floor with two walls to go round, so the corridor is many polygons long.
constexpr const char* kRoom = R"({"objects": [
  {"name": "Navigation", "components": [{"type": "NavMeshSettings", "agentRadius": 0.4, "cellSize": 0.15}]},
  {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "WallA", "static": true, "position": [-3, 1, -2], "components": [{"type": "BoxCollider", "size": [0.4, 2, 14]}]},
  {"name": "WallB", "static": true, "position": [3, 1, 2], "components": [{"type": "BoxCollider", "size": [0.4, 2, 14]}]}
]})";

// Holds what one findCorners call reports as parallel arrays: corner i has its point in verts[3i]
// to verts[3i+2], its flags in flags[i] and its polygon in polys[i].
struct Corners {
    std::vector<float> verts;
    std::vector<unsigned char> flags;
    std::vector<dtPolyRef> polys;
};

// A template because the two corridor classes share no base, only the same findCorners signature.
// The buffers have room for 16 corners and are cut to the n that were written, so that comparing
// two results compares real corners alone and an empty verts means there is nothing left to steer
// for, which the walk below uses to stop.
template <class C>
Corners corners_of(C& c, detail::NavMesh& m) {
    Corners k;
    k.verts.resize(16 * 3);
    k.flags.resize(16);
    k.polys.resize(16);
    const int n =
        c.findCorners(k.verts.data(), k.flags.data(), k.polys.data(), 16, &m.query(), &m.filter());
    k.verts.resize(size_t(n) * 3);
    k.flags.resize(size_t(n));
    k.polys.resize(size_t(n));
    return k;
}

// Drives both corridors in lockstep with the same moves and compares corners, polygons and
// position at each step. The comparisons are exact, floats included, so a change in the order of
// arithmetic in PathCorridor can fail here even where the path looks the same.
TEST(Corridor, FollowsAPathAsDetoursOwnCorridorDoes) {
    Harness h;
    h.world().service<Navigation>().set_cache_dir("");
    ASSERT_TRUE(h.load_scene_text(kRoom));
    detail::NavMesh& mesh = *h.world().service<Navigation>().mesh();

    const Vec3 from{-7, 0, 6}, to{7, 0, -6};
    dtPolyRef a = 0, b = 0;
    Vec3 pa, pb;
    // The query works on polygons, so both ends are first snapped to the mesh; pb, not the raw
    // target, is the goal from here on.
    ASSERT_TRUE(mesh.nearest(from, Vec3(2), a, pa));
    ASSERT_TRUE(mesh.nearest(to, Vec3(2), b, pb));
    dtPolyRef path[256];
    int n = 0;
    ASSERT_FALSE(dtStatusFailed(mesh.query().findPath(a, b, detail::to_dt(pa), detail::to_dt(pb),
                                                      &mesh.filter(), path, &n, 256)));
    // A path of a few polygons would hardly exercise the corridor's shortening and extending as it
    // moves.
    ASSERT_GT(n, 3);

    dtPathCorridor theirs;
    Ours ours;
    // The order matters: init makes room for 256 polygons, reset sets the position and a corridor
    // of one polygon, and setCorridor then replaces the polygons and the target but leaves the
    // position alone.
    theirs.init(256);
    ours.init(256);
    theirs.reset(a, detail::to_dt(pa));
    ours.reset(a, detail::to_dt(pa));
    theirs.setCorridor(detail::to_dt(pb), path, n);
    ours.setCorridor(detail::to_dt(pb), path, n);

    // Walk towards the next corner in steps, now and then off to the side into a wall, as a
    // pushed agent would, until the end.
    int steps = 0;
    // The way round both walls is about 21 m, some 70 strides of 0.3 m, so 400 leaves ample room
    // for the sideways pushes.
    for (; steps < 400; ++steps) {
        const Corners want = corners_of(theirs, mesh), got = corners_of(ours, mesh);
        ASSERT_EQ(got.polys, want.polys) << "step " << steps;
        ASSERT_EQ(got.flags, want.flags) << "step " << steps;
        ASSERT_EQ(got.verts, want.verts) << "step " << steps;
        ASSERT_TRUE(ours.isValid(8, &mesh.query(), &mesh.filter()));
        // Must come before the first corner is read below, since an empty array has none.
        if (want.verts.empty()) break;
        const Vec3 pos = detail::from_dt(theirs.getPos());
        const Vec3 corner = detail::from_dt(want.verts.data());
        if (glm::distance(pos, pb) < 0.05f) break;
        Vec3 dir = corner - pos;
        dir.y = 0;
        const float len = glm::length(dir);
        // A corner 1.5 m off gives a stride of 0.3 m; one 0.1 m off is stepped onto exactly, which
        // also keeps a zero length out of the division.
        Vec3 next = pos + (len > 0.3f ? dir / len * 0.3f : dir);
        // Steps 3, 10, 17 and so on add about 0.85 m of diagonal push, nearly three strides, so
        // the move has to be held back at the mesh's edge.
        if (steps % 7 == 3) next += Vec3(0.6f, 0, 0.6f);
        // Both get the same next point, worked out from one position, so any difference comes from
        // the corridors themselves.
        ASSERT_EQ(ours.movePosition(detail::to_dt(next), &mesh.query(), &mesh.filter()),
                  theirs.movePosition(detail::to_dt(next), &mesh.query(), &mesh.filter()));
        // Equal corners can hide different polygon lists, so the lists are compared too, the
        // counts first so that the index fits both.
        ASSERT_EQ(ours.getFirstPoly(), theirs.getFirstPoly()) << "step " << steps;
        ASSERT_EQ(ours.getPathCount(), theirs.getPathCount()) << "step " << steps;
        for (int i = 0; i < ours.getPathCount(); ++i)
            ASSERT_EQ(ours.getPath()[i], theirs.getPath()[i]);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(ours.getPos()[k], theirs.getPos()[k]) << "step " << steps;
    }
    EXPECT_LT(steps, 400) << "never reached the end";
    // The walk also stops when no corners are left, wherever that happens, so arriving has to be
    // checked separately.
    EXPECT_LT(glm::distance(detail::from_dt(ours.getPos()), pb), 0.5f);
}

// The lookahead decides what isValid sees: with 1 it checks only the real first polygon, with 2 it
// reaches the made-up one.
TEST(Corridor, AnInvalidPolygonAheadMakesItInvalid) {
    Harness h;
    h.world().service<Navigation>().set_cache_dir("");
    ASSERT_TRUE(h.load_scene_text(kRoom));
    detail::NavMesh& mesh = *h.world().service<Navigation>().mesh();
    dtPolyRef a = 0;
    Vec3 pa;
    ASSERT_TRUE(mesh.nearest({-7, 0, 6}, Vec3(2), a, pa));
    Ours ours;
    // The small capacity is for the last check, where 20 polygons are handed in and 8 are kept.
    ours.init(8);
    ours.reset(a, detail::to_dt(pa));
    const dtPolyRef path[] = {a, a + 12345};  // a polygon no tile has
    ours.setCorridor(detail::to_dt(pa), path, 2);
    EXPECT_TRUE(ours.isValid(1, &mesh.query(), &mesh.filter()));
    EXPECT_FALSE(ours.isValid(2, &mesh.query(), &mesh.filter()));
    // A path longer than the corridor keeps its start.
    std::vector<dtPolyRef> longer(20, a);
    ours.setCorridor(detail::to_dt(pa), longer.data(), 20);
    EXPECT_EQ(ours.getPathCount(), 8);
}

}  // namespace
}  // namespace ld::test

#endif
