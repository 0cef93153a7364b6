#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// Along +Z from the origin at eye height: a trigger pane at 2, a box on the layer casts skip by
// default at 3, a wall at 5 and a far box at 20.
constexpr const char* kCorridor = R"({"objects": [
  {"name": "Pane", "position": [0, 1, 2], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 0.2]}]},
  {"name": "Ghost", "layer": "Ignore Raycast", "position": [0, 1, 3], "components": [{"type": "BoxCollider", "size": [2, 2, 0.2]}]},
  {"name": "Wall", "layer": "Environment", "position": [0, 1, 5], "components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]},
  {"name": "Far", "position": [0, 1, 20], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]}
]})";

struct Corridor {
    Harness h;
    Physics* physics = nullptr;
    Corridor() {
        EXPECT_TRUE(h.load_scene_text(kCorridor));
        EXPECT_TRUE(h.issues().empty());
        physics = &h.world().service<Physics>();
    }
};

TEST(Casts, ARayHitsOrMissesByDistanceLayerMaskAndTriggerFlag) {
    struct Case {
        const char* what;
        float max_distance;
        LayerMask mask;
        QueryTriggers triggers;
        const char* expect;  // object hit, or "" for none
        float distance;
    };
    const LayerMask defaults = layers::default_raycast();
    const LayerMask env_only = LayerMask::of(*layers::find("Environment"));
    const Case cases[] = {
        {"the trigger pane stops a ray that collides with triggers", 10, defaults, QueryTriggers::Collide,
         "Pane", 1.9f},
        {"ignoring triggers, the default layers skip the ghost", 10, defaults, QueryTriggers::Ignore, "Wall",
         4.9f},
        {"just short of the wall", 4.89f, defaults, QueryTriggers::Ignore, "", 0},
        {"just reaching the wall", 4.91f, defaults, QueryTriggers::Ignore, "Wall", 4.9f},
        {"short of the pane", 1.8f, defaults, QueryTriggers::Collide, "", 0},
        {"every layer includes the ghost", 10, LayerMask::everything(), QueryTriggers::Ignore, "Ghost", 2.9f},
        {"a mask of the wall's layer only", 100, env_only, QueryTriggers::Collide, "Wall", 4.9f},
        {"an empty mask", 100, LayerMask{}, QueryTriggers::Collide, "", 0},
    };
    Corridor c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const RaycastHit hit = c.physics->raycast({0, 1, 0}, {0, 0, 1}, k.max_distance, k.mask, k.triggers);
        if (!*k.expect) {
            EXPECT_FALSE(hit);
            EXPECT_EQ(hit.object.get(), nullptr);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.object->name(), k.expect);
        EXPECT_EQ(hit.collider.get(), hit.object->get_component<BoxCollider>());
        EXPECT_NEAR(hit.distance, k.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, k.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    }
}

TEST(Casts, ALineCastIsBlockedByAWallBetweenItsEnds) {
    Corridor c;
    const RaycastHit blocked = c.physics->linecast({0, 1, 4}, {0, 1, 10});
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked.object->name(), "Wall");
    EXPECT_NEAR(blocked.distance, 0.9f, 1e-3f);
    // Ends in front of the wall, or starting behind it: nothing between.
    EXPECT_FALSE(c.physics->linecast({0, 1, 4}, {0, 1, 4.85f}));
    EXPECT_FALSE(c.physics->linecast({0, 1, 6}, {0, 1, 15}));
    // Seen from the other side, the same wall.
    const RaycastHit back = c.physics->linecast({0, 1, 10}, {0, 1, 4});
    ASSERT_TRUE(back);
    EXPECT_NEAR(back.point.z, 5.1f, 1e-3f);
    EXPECT_NEAR(back.normal.z, 1.0f, 1e-3f);
}

TEST(Casts, ASphereCastCanIgnoreTriggersAndMeasuresToItsCentre) {
    Corridor c;
    const RaycastHit through = c.physics->sphere_cast({0, 1, 0}, 0.5f, {0, 0, 1}, 20,
                                                      layers::default_raycast(), QueryTriggers::Ignore);
    ASSERT_TRUE(through);
    EXPECT_EQ(through.object->name(), "Wall");
    EXPECT_NEAR(through.distance, 4.4f, 1e-2f);
    EXPECT_NEAR(through.point.z, 4.9f, 1e-2f);
    const RaycastHit stopped = c.physics->sphere_cast({0, 1, 0}, 0.5f, {0, 0, 1}, 20);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped.object->name(), "Pane");
    EXPECT_NEAR(stopped.distance, 1.4f, 1e-2f);
    // A ball passing beside the wall's edge touches it only when it is wide enough.
    EXPECT_FALSE(c.physics->sphere_cast({2.5f, 1, 4}, 0.4f, {0, 0, 1}, 3, layers::default_raycast(),
                                        QueryTriggers::Ignore));
    EXPECT_TRUE(c.physics->sphere_cast({2.5f, 1, 4}, 0.6f, {0, 0, 1}, 3, layers::default_raycast(),
                                       QueryTriggers::Ignore));
}

TEST(Casts, ACastIgnoresTheShapeItStartsIn) {
    Corridor c;
    const RaycastHit from_inside = c.physics->raycast({0, 1, 5}, {0, 0, 1});
    ASSERT_TRUE(from_inside);
    EXPECT_EQ(from_inside.object->name(), "Far");
    const RaycastHit ball = c.physics->sphere_cast({0, 1, 5}, 0.3f, {0, 0, 1}, 30, layers::default_raycast(),
                                                   QueryTriggers::Ignore);
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball.object->name(), "Far");
}

TEST(Casts, AHitReadsAsNoneOnceItsObjectIsGoneAndCastsFollowMovedObjects) {
    Corridor c;
    RaycastHit hit =
        c.physics->raycast({0, 1, 0}, {0, 0, 1}, 10, layers::default_raycast(), QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    Object* wall = c.h.find("Wall");
    c.h.world().destroy(*wall);
    c.h.step(1);
    EXPECT_FALSE(hit);
    EXPECT_EQ(hit.object.get(), nullptr);
    // Moved by code and cast at in the same frame: the far box now stands at 8.
    c.h.find("Far")->set_position({0, 1, 8});
    hit = c.physics->raycast({0, 1, 0}, {0, 0, 1}, 30, layers::default_raycast(), QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // A disabled collider is not there, and comes back when enabled.
    auto* box = c.h.get<BoxCollider>("Far");
    box->set_enabled(false);
    EXPECT_FALSE(
        c.physics->raycast({0, 1, 0}, {0, 0, 1}, 30, layers::default_raycast(), QueryTriggers::Ignore));
    box->set_enabled(true);
    EXPECT_TRUE(
        c.physics->raycast({0, 1, 0}, {0, 0, 1}, 30, layers::default_raycast(), QueryTriggers::Ignore));
    // Made a trigger at run time: so it is from the next physics step on.
    box->is_trigger = true;
    c.h.step(1, Time::kFixedStep);
    EXPECT_FALSE(
        c.physics->raycast({0, 1, 0}, {0, 0, 1}, 30, layers::default_raycast(), QueryTriggers::Ignore));
}

// Askers along -Z, each with a part held out behind it: the player (the walking capsule, and a
// bat that is a fixed collider of its own) at 12, the hunter (a kinematic body of a capsule and
// an arm) at 8, a wall at 5.
constexpr const char* kAskers = R"({"objects": [
  {"name": "Wall", "position": [0, 1, 5], "components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]},
  {"name": "Hunter", "position": [0, 1, 8], "components": [
     {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8}],
   "children": [{"name": "Arm", "position": [0, 0, 0.8], "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.2]}]}]},
  {"name": "Player", "position": [0, 1, 12], "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8}],
   "children": [{"name": "Bat", "position": [0, 0, 0.8], "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.2]}]}]}
]})";

TEST(Casts, ACastMadeForAnObjectNeverSeesItNorWhatHangsBelowItWhereverItStarts) {
    struct Case {
        const char* self;  // "" for a cast nobody makes
        float from_z;
        const char* expect;
        float surface_z;
    };
    const Case cases[] = {
        {"", 14, "Bat", 12.9f},
        {"Player", 14, "Arm", 8.9f},           // its capsule and its bat are not there for it
        {"Player/Bat", 14, "Player", 12.4f},   // only the part that asks
        {"", 10, "Arm", 8.9f},
        {"Hunter", 10, "Wall", 5.1f},          // a body with all its shapes
        {"Hunter/Arm", 10, "Hunter", 8.4f},    // one shape of a body, the rest still hit
    };
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kAskers));
    ASSERT_TRUE(h.issues().empty());
    h.step(1, Time::kFixedStep);
    Physics& physics = h.world().service<Physics>();
    constexpr float kBall = 0.05f;
    for (const Case& k : cases) {
        const Object* self = *k.self ? h.find(k.self) : nullptr;
        ASSERT_TRUE(self || !*k.self) << k.self;
        const Vec3 from{0, 1, k.from_z}, back{0, 0, -1};
        const LayerMask all = LayerMask::everything();
        const RaycastHit hits[] = {
            physics.raycast(from, back, 30, all, QueryTriggers::Collide, self),
            physics.linecast(from, from + back * 30.0f, all, QueryTriggers::Collide, self),
            physics.sphere_cast(from, kBall, back, 30, all, QueryTriggers::Collide, self),
        };
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string("asked by \"") + k.self + "\" from " + std::to_string(k.from_z) +
                         (i == 0 ? ", ray" : i == 1 ? ", line" : ", sphere"));
            ASSERT_TRUE(hits[i]);
            EXPECT_EQ(hits[i].object->name(), k.expect);
            EXPECT_NEAR(hits[i].distance, k.from_z - k.surface_z - (i == 2 ? kBall : 0.0f), 0.01f);
        }
    }
}

}  // namespace
}  // namespace ld::test
