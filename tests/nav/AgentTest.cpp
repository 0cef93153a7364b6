#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// A 20 m room split by a wall from z = -6 to 6 along x = 0; the hunter stands west of it.
std::string room(const char* extra = "") {
    return std::string(R"({"objects": [
  {"name": "Navigation", "components": [{"type": "NavMeshSettings", "agentRadius": 0.4, "agentHeight": 2,
     "agentMaxClimb": 0.4, "cellSize": 0.15, "cellHeight": 0.1}]},
  {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "Wall", "static": true, "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [0.4, 2, 12]}]},
  {"name": "Crate", "position": [-2, 0.5, -8], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},)") +
           extra + R"(
  {"name": "Hunter", "position": [-4, 1, 0], "components": [{"type": "NavMeshAgent", "speed": 2.2, "acceleration": 8,
     "angularSpeed": 120, "stoppingDistance": 0.5, "baseOffset": 1}]}
]})";
}

struct Room {
    TempDir cache;
    Harness h;
    NavMeshAgent* agent = nullptr;
    Object* hunter = nullptr;
    explicit Room(const std::string& scene = room()) {
        h.world().service<Navigation>().set_cache_dir(cache.path());
        EXPECT_TRUE(h.load_scene_text(scene));
        EXPECT_TRUE(h.issues().empty());
        hunter = h.find("Hunter");
        agent = hunter->get_component<NavMeshAgent>();
    }
};

TEST(Agent, WalksAroundAWallAndStopsWithinItsStoppingDistance) {
    Room r;
    ASSERT_TRUE(r.h.world().service<Navigation>().has_mesh());
    EXPECT_EQ(r.h.events("nav_bake").size(), 1u);
    r.h.step(1);
    ASSERT_TRUE(r.agent->set_destination({4, 0, 0}));
    EXPECT_FALSE(r.agent->path_pending());
    ASSERT_TRUE(r.agent->has_path());
    EXPECT_FALSE(r.agent->path_partial());
    // Around the end of the wall, not through it.
    const float around = 2.0f * std::sqrt(4.0f * 4.0f + 6.4f * 6.4f);
    EXPECT_GT(r.agent->remaining_distance(), around - 0.5f);
    EXPECT_LT(r.agent->remaining_distance(), around + 1.0f);
    EXPECT_GE(r.agent->corners().size(), 2u);

    float last = r.agent->remaining_distance();
    bool rose = false, facing = true;
    float fastest = 0.0f;
    for (int i = 0; i < 60 * 12; ++i) {
        r.h.step(1);
        const Vec3 p = r.hunter->position();
        ASSERT_FALSE(std::abs(p.x) < 0.6f && std::abs(p.z) < 6.0f)
            << "walked through the wall at frame " << i;
        const float now = r.agent->remaining_distance();
        rose = rose || now > last + 0.05f;
        last = now;
        const Vec3 v = r.agent->velocity();
        fastest = std::max(fastest, glm::length(v));
        // Once up to speed it looks where it goes.
        if (glm::length(v) > 2.0f) facing = facing && glm::dot(r.hunter->forward(), glm::normalize(v)) > 0.8f;
    }
    EXPECT_FALSE(rose);
    EXPECT_TRUE(facing);
    EXPECT_NEAR(fastest, 2.2f, 0.05f);
    EXPECT_LE(r.agent->remaining_distance(), 0.5f + 1e-3f);
    EXPECT_LT(glm::length(r.agent->velocity()), 1e-3f);
    EXPECT_NEAR(glm::distance(Vec3(r.hunter->position().x, 0, r.hunter->position().z), Vec3(4, 0, 0)), 0.5f,
                0.05f);
    EXPECT_NEAR(r.hunter->position().y, 1.0f, 0.05f);  // on the floor, lifted by its offset
}

TEST(Agent, WarpPlacesItAtOnceAndANewDestinationIsPlannedFromThere) {
    Room r;
    r.h.step(1);
    ASSERT_TRUE(r.agent->set_destination({4, 0, 0}));
    r.h.run_for(1.0);
    ASSERT_TRUE(r.agent->warp({6, 0, 5}));
    EXPECT_NEAR(r.hunter->position().x, 6.0f, 0.05f);
    EXPECT_NEAR(r.hunter->position().z, 5.0f, 0.05f);
    EXPECT_NEAR(r.hunter->position().y, 1.0f, 0.05f);
    EXPECT_EQ(r.agent->velocity(), Vec3(0.0f));
    // Already east of the wall: the way to the old destination is now short and straight.
    EXPECT_NEAR(r.agent->remaining_distance(), std::sqrt(4.0f + 25.0f), 0.2f);
    ASSERT_TRUE(r.agent->set_destination({-4, 0, 0}));
    EXPECT_GT(r.agent->remaining_distance(), 12.0f);
    r.h.run_for(12.0);
    EXPECT_LE(r.agent->remaining_distance(), 0.5f + 1e-3f);
    EXPECT_LT(r.hunter->position().x, -3.0f);
    // Moved by code instead of warped: it walks on from where it was put.
    r.hunter->set_position({-8, 1, -8});
    r.agent->set_destination({-8, 0, 8});
    r.h.run_for(10.0);
    EXPECT_NEAR(r.hunter->position().z, 7.5f, 0.1f);
}

TEST(Agent, ANewWallAcrossItsWayMakesItPlanAgainAroundIt) {
    Room r;
    r.h.step(1);
    // Heading round the south end of the wall, then the way there is closed and the mesh baked again.
    ASSERT_TRUE(r.agent->set_destination({4, 0, -8}));
    r.h.run_for(1.0);
    Object& block = r.h.world().create_object("Block");
    block.set_static(true);
    block.set_position({-2.5f, 1, -8});
    block.add_component<BoxCollider>().size = {5, 2, 0.4f};
    Object& seal = r.h.world().create_object("Seal");
    seal.set_static(true);
    seal.set_position({-0.2f, 1, -8});
    seal.add_component<BoxCollider>().size = {0.4f, 2, 4};
    ASSERT_TRUE(r.h.world().service<Navigation>().bake());
    r.h.run_for(20.0);
    // It went round the north end instead, and got there.
    EXPECT_LE(r.agent->remaining_distance(), 0.5f + 1e-3f);
    EXPECT_GT(r.hunter->position().x, 3.0f);
    EXPECT_LT(r.hunter->position().z, -7.0f);
}

TEST(Agent, HasNoPathUntilThereIsAMeshAndSaysSo) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Hunter", "position": [-4, 0, 0], "components": [{"type": "NavMeshAgent"}]}
    ]})"));
    auto* agent = h.get<NavMeshAgent>("Hunter");
    EXPECT_TRUE(agent->set_destination({4, 0, 0}));
    EXPECT_TRUE(agent->path_pending());
    EXPECT_FALSE(agent->has_path());
    EXPECT_EQ(agent->remaining_distance(), NavMeshAgent::kUnknown);
    h.run_for(1.0);
    EXPECT_FLOAT_EQ(h.find("Hunter")->position().x, -4.0f);
    Navigation& nav = h.world().service<Navigation>();
    nav.set_cache_dir("");
    ASSERT_TRUE(nav.bake());
    h.step(1);
    EXPECT_FALSE(agent->path_pending());
    ASSERT_TRUE(agent->has_path());
    EXPECT_NEAR(agent->remaining_distance(), 8.0f, 0.3f);
    // Aiming at a point off the mesh's reach: no path, and no pretending.
    EXPECT_FALSE(agent->set_destination({40, 0, 40}));
    EXPECT_FALSE(agent->has_path());
    EXPECT_EQ(agent->remaining_distance(), NavMeshAgent::kUnknown);
}

TEST(Agent, APathToAnIslandEndsAtTheClosestReachablePoint) {
    // A raised block, 1.5 m high, that nothing climbs.
    Room r(room(
        R"({"name": "Block", "static": true, "position": [6, 0.75, 6], "components": [{"type": "BoxCollider", "size": [3, 1.5, 3]}]},)"));
    ASSERT_TRUE(r.agent->set_destination({6, 1.5f, 6}));
    ASSERT_TRUE(r.agent->has_path());
    EXPECT_TRUE(r.agent->path_partial());
    r.h.run_for(15.0);
    const Vec3 p = r.hunter->position();
    EXPECT_LT(p.y, 1.1f);                                              // still on the floor
    EXPECT_LT(glm::distance(Vec3(p.x, 0, p.z), Vec3(6, 0, 6)), 2.6f);  // at the block's foot
}

TEST(Bake, TheMeshIsKeptByTheHashOfItsInputAndBakedAgainWhenItChanges) {
    TempDir cache;
    std::string first_key;
    int polygons = 0;
    for (int run = 0; run < 3; ++run) {
        Harness h;
        Navigation& nav = h.world().service<Navigation>();
        nav.set_cache_dir(cache.path());
        // The third time, the wall has moved.
        std::string scene = room();
        if (run == 2) scene.replace(scene.find("\"position\": [0, 1, 0]"), 21, "\"position\": [1, 1, 0]");
        ASSERT_TRUE(h.load_scene_text(scene));
        ASSERT_TRUE(nav.has_mesh());
        const NavBakeReport& r = nav.last_bake();
        EXPECT_EQ(r.source_triangles, 24);  // floor and wall; the crate is not marked static
        if (run == 0) {
            EXPECT_FALSE(r.from_cache);
            first_key = r.key;
            polygons = r.polygons;
        } else if (run == 1) {
            EXPECT_TRUE(r.from_cache);
            EXPECT_EQ(r.key, first_key);
            EXPECT_EQ(r.polygons, polygons);
        } else {
            EXPECT_FALSE(r.from_cache);
            EXPECT_NE(r.key, first_key);
        }
        // The mesh read back works like the baked one.
        const auto path = nav.find_path({-4, 0, 0}, {4, 0, 0});
        ASSERT_TRUE(path);
        EXPECT_TRUE(path->complete);
        EXPECT_GT(path->length({-4, 0, 0}), 14.0f);
    }
}

}  // namespace
}  // namespace ld::test
