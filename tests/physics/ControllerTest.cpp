/*
 * Checks how a character capsule stands, falls, jumps, climbs, squeezes, pushes and disappears
 * from queries, by running small scenes and comparing measured positions with ones worked out from
 * the scene's sizes. Each test loads a JSON scene through the harness, which gives the player a
 * walker that turns a wished velocity into one capsule move per fixed step. The tests steer by
 * writing the walker's inputs between steps and read back its collision flags and touched names,
 * which each move replaces. Scenes must settle before measuring, since players start above the
 * floor.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// Walks its capsule as the movement controller does: a steady velocity across, gravity while in
// the air, a small downward push while on the ground.
class Walker : public Component, public ControllerHitHandler {
public:
    Vec3 walk{0.0f};
    float jump = 0.0f;
    float vertical = 0.0f;
    CollisionFlags flags = CollisionFlags::None;
    std::vector<CollisionFlags> history;
    std::vector<std::string> touched;  // per move, the names of the shapes touched
    float push = 0.0f;  // as the player pushes loose objects: capsule velocity × step × push, added

    // The order matters: the grounded push is set first so that a jump can overwrite it, and a
    // jump skips gravity for its own step. The jump request is cleared once used, so one write
    // gives one jump. Walking off a ledge starts the fall from the -2 left by the last grounded
    // step, not from zero.
    void fixed_update() override {
        auto* cc = get_component<CharacterController>();
        if (cc->is_grounded()) vertical = -2.0f;
        if (jump > 0.0f) {
            vertical = jump;
            jump = 0.0f;
        } else if (!cc->is_grounded()) {
            vertical -= 9.81f * time().delta();
        }
        // Must come before the move, whose hits refill the list; clearing afterwards would leave
        // nothing for a test to read.
        touched.clear();
        // The capsule takes a displacement, not a velocity, hence the multiplication by the step.
        flags = cc->move((walk + Vec3(0, vertical, 0)) * time().delta());
        history.push_back(flags);
    }

    void on_controller_collider_hit(const ControllerColliderHit& hit) override {
        touched.push_back(hit.object->name());
        EXPECT_EQ(hit.controller, get_component<CharacterController>());
        EXPECT_NEAR(glm::length(hit.move_direction), 1.0f, 1e-4f);
        // Static shapes carry no body and kinematic ones are moved by code, so neither is pushed.
        // With a step of 1/60 s, a capsule at 3 m/s and a push of 40 add 2 m/s per hit.
        if (push > 0.0f && hit.body && !hit.body->is_kinematic)
            hit.body->set_velocity(hit.body->velocity() + hit.controller->velocity() * time().delta() * push);
    }
};

// A platform 1 m high for x < 0, the floor beyond it, and a wall facing -X at x = 5.5.
constexpr const char* kLedge = R"({"objects": [
  {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Platform", "static": true, "position": [-5, 0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
  {"name": "Wall", "static": true, "position": [6, 1.5, 0], "components": [{"type": "BoxCollider", "size": [1, 3, 10]}]},
  {"name": "Player", "tag": "Player", "position": [-3, 2.5, 0], "components": [
     {"type": "CharacterController", "height": 1.8, "radius": 0.4, "skinWidth": 0.08}]}
]})";

// The pointers refer to objects in the harness's world, so they are valid only while this scene
// lives. The JSON must hold an object named Player with a CharacterController. The checks are
// EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
// constructor.
struct Scene {
    Harness h;
    Walker* walker = nullptr;
    CharacterController* cc = nullptr;
    Object* player = nullptr;
    explicit Scene(const char* json) {
        EXPECT_TRUE(h.load_scene_text(json));
        EXPECT_TRUE(h.issues().empty());
        player = h.find("Player");
        cc = player->get_component<CharacterController>();
        walker = &player->add_component<Walker>();
    }
};

// True only if every bit of `which` is set: asking for Sides | Below of a move that reported just
// Below gives false.
bool has(CollisionFlags f, CollisionFlags which) {
    return (f & which) == which;
}

TEST(Capsule, WalksStandsOnTheFloorWalksOffALedgeAndLandsAgainstAWall) {
    Scene s(kLedge);
    s.h.run_for(1.0);
    // Dropped onto the platform, it stands a skin's width above it.
    EXPECT_TRUE(s.cc->is_grounded());
    EXPECT_EQ(s.walker->flags, CollisionFlags::Below);
    EXPECT_NEAR(s.player->position().y, 1.0f + 0.9f + 0.08f, 0.01f);
    // The walker still asks for 2 m/s downwards here, so zero shows that velocity() tells the
    // motion achieved, not the one requested.
    EXPECT_NEAR(s.cc->velocity().y, 0.0f, 1e-3f);
    // The movement controller's ground probe from inside the capsule finds the platform under it.
    const RaycastHit ground =
        s.h.world().service<Physics>().sphere_cast(s.player->position(), s.cc->radius, -kUp, s.cc->height / 2,
                                                   LayerMask::everything(), QueryTriggers::Ignore);
    // The sphere travels 1.98 - 1.0 - 0.4 = 0.58 m before touching, within its 0.9 m range.
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground.object->name(), "Platform");
    EXPECT_NEAR(ground.normal.y, 1.0f, 1e-3f);

    s.walker->walk = {2, 0, 0};
    bool fell = false, landed = false;
    for (int i = 0; i < 60 * 5 && !landed; ++i) {
        s.h.step(1);
        if (!s.cc->is_grounded()) fell = true;
        // Standing height is 1.98 on the platform and 0.98 on the floor, so 1.5 separates them:
        // regaining ground at the platform's edge does not count as landing.
        landed = fell && s.cc->is_grounded() && s.player->position().y < 1.5f;
    }
    EXPECT_TRUE(fell);
    ASSERT_TRUE(landed);
    EXPECT_NEAR(s.player->position().y, 0.9f + 0.08f, 0.01f);
    EXPECT_GT(s.player->position().x, 0.3f);  // fell forward, not straight down

    // Into the wall: stopped a skin from it, on the floor.
    s.h.run_for(4.0);
    EXPECT_TRUE(has(s.walker->flags, CollisionFlags::Sides | CollisionFlags::Below));
    EXPECT_NEAR(s.player->position().x, 5.5f - 0.4f - 0.08f, 0.01f);
    EXPECT_NEAR(s.cc->velocity().x, 0.0f, 0.01f);
    // Compares order as well as content: the wall is reported before the floor, once each.
    EXPECT_EQ(s.walker->touched, (std::vector<std::string>{"Wall", "Floor"}));
}

TEST(Capsule, AJumpUnderALowCeilingReportsAbove) {
    Scene s(R"({"objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Ceiling", "static": true, "position": [0, 2.7, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},
      {"name": "Player", "position": [0, 1.0, 0], "components": [{"type": "CharacterController", "height": 1.8, "radius": 0.4}]}
    ]})");
    s.h.run_for(0.5);
    ASSERT_TRUE(s.cc->is_grounded());
    // Unhindered, 5 m/s would rise about 25 / (2 × 9.81) = 1.27 m, far more than the gap over the
    // head. The walker does not zero its speed at the ceiling, so it presses upwards for about
    // half a second before falling.
    s.walker->jump = 5.0f;
    bool above = false;
    float highest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        s.h.step(1);
        // Latched, because the flags describe just the latest move and the capsule is back on the
        // floor when the loop ends.
        above = above || has(s.walker->flags, CollisionFlags::Above);
        highest = std::max(highest, s.player->position().y);
    }
    EXPECT_TRUE(above);
    EXPECT_LE(highest + 0.9f, 2.2f);  // the capsule's top never passed the ceiling
    EXPECT_TRUE(s.cc->is_grounded());
}

// Formats a vector as a JSON array, to be spliced into scene text.
std::string vec(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%g, %g, %g]", v.x, v.y, v.z);
    return buf;
}

TEST(Capsule, ClimbsLowStepsAndGentleSlopesButNotWallsOrSteepSlopes) {
    struct Case {
        const char* what;
        Vec3 position, rotation, size;  // of a box in the way
        bool climbs;
        float beyond;  // it gets past this x when it climbs, and stays short of it when not
    };
    // Steps start at x = 2; both ramps meet the floor at x = 3.7.
    const Case cases[] = {
        {"a 0.2 m step", {3, 0.1f, 0}, {0, 0, 0}, {2, 0.2f, 4}, true, 3.0f},
        {"a 0.5 m step", {3, 0.25f, 0}, {0, 0, 0}, {2, 0.5f, 4}, false, 3.0f},
        {"a 25 degree ramp", {4, -0.4f, 0}, {0, 0, 25}, {6, 1, 4}, true, 4.5f},
        {"a 60 degree ramp", {4, -0.4f, 0}, {0, 0, 60}, {6, 1, 4}, false, 4.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string scene = R"({"objects": [
          {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
          {"name": "Obstacle", "static": true, "position": )" +
                                  vec(k.position) + R"(, "rotation": )" + vec(k.rotation) +
                                  R"(, "components": [{"type": "BoxCollider", "size": )" + vec(k.size) +
                                  R"(}]},
          {"name": "Player", "position": [0, 1.0, 0], "components": [{"type": "CharacterController", "height": 1.8, "radius": 0.4}]}
        ]})";
        Scene s(scene.c_str());
        s.h.run_for(0.5);
        s.walker->walk = {2, 0, 0};
        // At 2 m/s this is time for about 6 m, so a capsule short of its mark was blocked, not
        // slow.
        s.h.run_for(3.0);
        if (k.climbs) {
            EXPECT_GT(s.player->position().x, k.beyond);
            EXPECT_TRUE(s.cc->is_grounded());
        } else {
            EXPECT_LT(s.player->position().x, k.beyond);
        }
    }
}

TEST(Capsule, GrowingUnderALowCeilingNeitherSinksNorRisesThroughAndStandsOnceClear) {
    // Crouched (0.5 m tall) under a table whose underside is 1 m up, then set to full height.
    Scene s(R"({"objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Table", "static": true, "position": [0, 1.1, 0], "components": [{"type": "BoxCollider", "size": [3, 0.2, 3]}]},
      {"name": "Player", "position": [0, 0.4, 0], "components": [{"type": "CharacterController", "height": 0.5, "radius": 0.25}]}
    ]})");
    s.h.run_for(0.5);
    ASSERT_TRUE(s.cc->is_grounded());
    EXPECT_NEAR(s.player->position().y, 0.25f + 0.08f, 0.01f);
    s.cc->height = 1.8f;
    s.h.run_for(0.5);
    const float y = s.player->position().y;
    // The full 1.8 m cannot fit in the 1 m gap, so only a range is required: the centre stays
    // between floor and table.
    EXPECT_GT(y, 0.2f);
    EXPECT_LT(y, 0.8f);
    // Squeezed, it still walks out, and stands up once nothing is above it.
    s.walker->walk = {2, 0, 0};
    // The table ends at x = 1.5, so a centre beyond 2 has the 0.25 m radius well clear of it.
    s.h.run_for(2.0);
    EXPECT_GT(s.player->position().x, 2.0f);
    s.walker->walk = Vec3(0.0f);
    s.h.run_for(0.5);
    EXPECT_TRUE(s.cc->is_grounded());
    EXPECT_NEAR(s.player->position().y, 0.9f + 0.08f, 0.02f);
}

TEST(Capsule, WalkingIntoALooseBoxPushesItWithoutPassingThroughOrShaking) {
    for (const float push : {0.0f, 40.0f}) {
        SCOPED_TRACE(push);
        Scene s(R"({"objects": [
          {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
          {"name": "Crate", "tag": "PushObj", "position": [2, 0.3, 0], "components": [
             {"type": "BoxCollider", "size": [0.6, 0.6, 0.6]}, {"type": "Rigidbody", "mass": 2}]},
          {"name": "Player", "position": [0, 1.0, 0], "components": [{"type": "CharacterController", "height": 1.8, "radius": 0.4}]}
        ]})");
        s.walker->push = push;
        s.h.run_for(0.5);
        s.walker->walk = {3, 0, 0};
        Object* crate = s.h.find("Crate");
        float last_x = s.player->position().x;
        float back = 0.0f;
        for (int i = 0; i < 120; ++i) {
            s.h.step(1);
            const float x = s.player->position().x;
            // Keeps the largest backward movement between two frames; a capsule bouncing off the
            // crate would show up here.
            back = std::max(back, last_x - x);
            last_x = x;
            // The capsule never overlaps the crate.
            EXPECT_GE(crate->position().x - 0.3f - x, 0.4f - 0.02f) << "frame " << i;
        }
        EXPECT_LT(back, 0.002f);
        // The crate starts at x = 2. Without a push it must stay nearly put as an obstacle, and
        // with one it must travel over 1.5 m.
        if (push > 0.0f)
            EXPECT_GT(crate->position().x, 3.5f);
        else
            EXPECT_LT(crate->position().x, 2.3f);
    }
}

TEST(Capsule, ADisabledCapsuleNeitherMovesNorCollides) {
    Scene s(kLedge);
    s.h.run_for(0.5);
    Physics& physics = s.h.world().service<Physics>();
    const Vec3 at = s.player->position();
    // The ray runs at the capsule's centre height, about 1 m above the platform, and ends before
    // the wall. Only the player can be hit, so the same ray tests its presence below.
    ASSERT_TRUE(physics.raycast(at + Vec3(-3, 0, 0), {1, 0, 0}, 5));
    s.cc->set_enabled(false);
    EXPECT_EQ(s.cc->move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(s.player->position(), at);
    EXPECT_FALSE(physics.raycast(at + Vec3(-3, 0, 0), {1, 0, 0}, 5));
    s.cc->set_enabled(true);
    EXPECT_TRUE(physics.raycast(at + Vec3(-3, 0, 0), {1, 0, 0}, 5));
    // Put somewhere by code, it is there for casts and moves at once.
    s.player->set_position({2, 0.98f, 3});
    // No step runs after the player is placed, so the hit proves the shape moved at once. The
    // distance is 3 - 0.4 = 2.6, to the capsule's surface without its skin.
    const RaycastHit hit = physics.raycast({2, 0.98f, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object.get(), s.player);
    EXPECT_NEAR(hit.distance, 2.6f, 5e-3f);
}

}  // namespace
}  // namespace ld::test
