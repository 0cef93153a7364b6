#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

constexpr float kStep = Time::kFixedStep;

// Adds a force in its frame step, once, when told to.
class Pusher : public Component {
public:
    Ref<Rigidbody> body;
    Vec3 force{0.0f};
    ForceMode mode = ForceMode::Force;
    bool armed = false;
    void update() override {
        if (!armed || !body) return;
        body->add_force(force, mode);
        armed = false;
    }
};

constexpr const char* kFloor = R"({"objects": [
  {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]}
]})";

TEST(Bodies, AForceAddedInAFrameStepChangesTheVelocityAtTheNextPhysicsStep) {
    struct Case {
        ForceMode mode;
        Vec3 push;
        float mass;
        Vec3 expected;  // velocity change over that one step
    };
    const Case cases[] = {
        {ForceMode::Force, {900, 0, 0}, 2.0f, {900 * kStep / 2, 0, 0}},
        {ForceMode::Acceleration, {0, 0, 50}, 2.0f, {0, 0, 50 * kStep}},
        {ForceMode::Impulse, {10, 0, 0}, 4.0f, {2.5f, 0, 0}},
        {ForceMode::VelocityChange, {0, 3, 0}, 4.0f, {0, 3, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.mode));
        Harness h;
        h.world().service<Physics>().set_gravity(Vec3(0.0f));
        Object& ball = h.world().create_object("Ball");
        ball.set_position({0, 5, 0});
        ball.add_component<SphereCollider>().radius = 0.1f;
        auto& rb = ball.add_component<Rigidbody>();
        rb.mass = k.mass;
        auto& pusher = h.world().create_object("Pusher").add_component<Pusher>();
        pusher.body = &rb;
        pusher.force = k.push;
        pusher.mode = k.mode;
        // A 1/60 s frame step runs after that frame's physics step (if any): the push waits for
        // the next one, and acts only then.
        h.step(1, 0.021f);
        pusher.armed = true;
        h.step(1, 0.001f);  // no physics step in this frame
        EXPECT_EQ(rb.velocity(), Vec3(0.0f));
        h.step(1, 0.019f);  // one physics step
        EXPECT_NEAR(rb.velocity().x, k.expected.x, 1e-4f);
        EXPECT_NEAR(rb.velocity().y, k.expected.y, 1e-4f);
        EXPECT_NEAR(rb.velocity().z, k.expected.z, 1e-4f);
        h.step(1, 0.02f);  // and no more
        EXPECT_NEAR(glm::length(rb.velocity() - k.expected), 0.0f, 1e-4f);
    }
}

TEST(Bodies, APushOffCentreAlsoTurnsTheBody) {
    Harness h;
    h.world().service<Physics>().set_gravity(Vec3(0.0f));
    Object& plank = h.world().create_object("Plank");
    plank.add_component<BoxCollider>().size = {2.0f, 0.1f, 0.2f};
    auto& rb = plank.add_component<Rigidbody>();
    rb.angular_drag = 0.0f;
    // At the plank's end, across it: it moves and spins about its middle.
    rb.add_impulse_at({0, 0, 1}, {1, 0, 0});
    h.step(1, 0.02f);
    EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-4f);
    EXPECT_NEAR(rb.world_center_of_mass().x, 0.0f, 1e-4f);
    // I = m (2² + 0.2²) / 12 about Y; ω = r × J / I, turning towards -Y.
    EXPECT_NEAR(rb.angular_velocity().y, -1.0f / ((4.0f + 0.04f) / 12.0f), 0.01f);
    EXPECT_NEAR(rb.angular_velocity().x, 0.0f, 1e-4f);
}

TEST(Bodies, ABodyAddedAtRunTimeTakesTheObjectsCollidersFallsAndLands) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Padlock", "position": [0, 2, 0], "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}],
       "children": [{"name": "Shackle", "position": [0, 0.15, 0], "components": [{"type": "BoxCollider", "size": [0.2, 0.1, 0.05]}]}]}
    ]})"));
    h.step(30);
    Object* lock = h.find("Padlock");
    EXPECT_FLOAT_EQ(lock->position().y, 2.0f);  // fixed until released
    auto& rb = lock->add_component<Rigidbody>();
    rb.set_collision_detection(CollisionDetection::Continuous);
    EXPECT_EQ(h.get<BoxCollider>("Padlock/Shackle")->attached_body(), &rb);
    h.run_for(0.5);
    EXPECT_LT(lock->position().y, 1.0f);
    EXPECT_LT(rb.velocity().y, -3.0f);
    h.run_for(3.0);
    // Resting on the floor on one of its sides: the lowest point is at the floor's top.
    const float bottom = std::min(lock->position().y, h.find("Padlock/Shackle")->position().y);
    EXPECT_GT(bottom, 0.0f);
    EXPECT_LT(bottom, 0.26f);
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
    EXPECT_EQ(h.events("body").size(), 1u);
}

TEST(Bodies, AFastSmallProjectileWithContinuousDetectionStopsAtAThinWall) {
    // A 5 cm carrot at 50 m/s moves a metre per step, twenty times the wall's thickness.
    for (const bool continuous : {true, false}) {
        SCOPED_TRACE(continuous ? "continuous" : "discrete");
        Harness h;
        ASSERT_TRUE(h.load_scene_text(R"({"objects": [
          {"name": "Wall", "static": true, "position": [0, 1, 10.525], "components": [{"type": "BoxCollider", "size": [4, 4, 0.05]}]}
        ]})"));
        Object& carrot = h.world().create_object("Carrot");
        carrot.set_position({0, 1, 0});
        carrot.add_component<BoxCollider>().size = Vec3(0.05f);
        auto& rb = carrot.add_component<Rigidbody>();
        rb.use_gravity = false;
        rb.mass = 0.1f;
        if (continuous) rb.collision_detection = CollisionDetection::Continuous;
        // The carrot's shot: forward × frame time × 500 × 100 × 3 in the default mode.
        rb.add_force(Vec3(0, 0, 1) * (1.0f / 60.0f) * 500.0f * 100.0f * 3.0f * rb.mass);
        h.run_for(0.5);
        if (continuous) {
            EXPECT_LT(carrot.position().z, 10.5f);
            EXPECT_GT(carrot.position().z, 9.0f);
        } else {
            EXPECT_GT(carrot.position().z, 11.0f);  // why the carrot needs it
        }
    }
}

TEST(Bodies, AKinematicBodyPushesADynamicOneAndTransformsFollowBothWays) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kFloor));
    Object& crate = h.world().create_object("Crate");
    crate.set_position({0, 0.25f, 0});
    crate.add_component<BoxCollider>().size = Vec3(0.5f);
    auto& crate_body = crate.add_component<Rigidbody>();
    Object& door = h.world().create_object("Door");
    door.set_position({-1.0f, 0.5f, 0});
    door.add_component<BoxCollider>().size = {0.2f, 1.0f, 2.0f};
    door.add_component<Rigidbody>().is_kinematic = true;
    h.run_for(0.5);
    EXPECT_NEAR(crate.position().x, 0.0f, 1e-3f);
    // Moved by code a little each frame: the crate is shoved along.
    for (int i = 0; i < 60; ++i) {
        door.translate({1.5f / 60.0f, 0, 0});
        h.step(1);
    }
    EXPECT_NEAR(door.position().x, 0.5f, 1e-4f);  // the kinematic body goes where it is put
    EXPECT_GT(crate.position().x, 0.8f);
    EXPECT_LT(crate.position().x, 2.0f);
    // Placed by code, the dynamic body is there at once and keeps falling from there.
    crate.set_position({5, 3, 5});
    crate_body.set_velocity(Vec3(0.0f));
    h.step(1, 0.02f);
    EXPECT_NEAR(crate.position().x, 5.0f, 1e-3f);
    EXPECT_LT(crate.position().y, 3.0f);
    EXPECT_GT(crate.position().y, 2.9f);
}

TEST(Bodies, AKinematicSwitchOfARagDollHierarchy) {
    // The hunter: a kinematic capsule body at the root, limbs with bodies and colliders below.
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Hunter", "tag": "Morvek", "position": [0, 1, 0], "components": [
         {"type": "CapsuleCollider", "radius": 0.4, "height": 2},
         {"type": "Rigidbody", "isKinematic": true, "mass": 60}],
       "children": [
         {"name": "Spine", "position": [0, 0.3, 0], "components": [
            {"type": "BoxCollider", "size": [0.4, 0.6, 0.3]}, {"type": "Rigidbody", "isKinematic": true, "mass": 20}],
          "children": [
            {"name": "Head", "position": [0, 0.5, 0], "components": [
               {"type": "SphereCollider", "radius": 0.15}, {"type": "Rigidbody", "isKinematic": true, "mass": 5}]}]},
         {"name": "Leg", "position": [0, -0.5, 0], "components": [
            {"type": "CapsuleCollider", "radius": 0.1, "height": 0.9}, {"type": "Rigidbody", "isKinematic": true, "mass": 10}]}]}
    ]})"));
    Object* hunter = h.find("Hunter");
    auto colliders = hunter->get_components_in_children<Collider>();
    auto bodies = hunter->get_components_in_children<Rigidbody>();
    ASSERT_EQ(colliders.size(), 4u);
    ASSERT_EQ(bodies.size(), 4u);
    auto upright = [&] {
        for (Collider* c : colliders) c->set_enabled(false);
        for (Rigidbody* b : bodies) b->set_kinematic(true);
        colliders[0]->set_enabled(true);
    };
    upright();
    h.step(10);
    Physics& physics = h.world().service<Physics>();
    // Upright: the ray meets the capsule, which moves with the hunter; the limbs stay in place.
    RaycastHit hit = physics.raycast({-3, 1.3f, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object.get(), hunter);
    hunter->translate({0, 0, 2});
    h.step(5);
    EXPECT_NEAR(h.find("Hunter/Spine/Head")->position().z, 2.0f, 1e-4f);
    EXPECT_NEAR(h.find("Hunter/Spine/Head")->position().y, 1.8f, 1e-4f);

    // Knocked down: every limb falls, the capsule is gone.
    for (Collider* c : colliders) c->set_enabled(true);
    for (Rigidbody* b : bodies) b->set_kinematic(false);
    colliders[0]->set_enabled(false);
    bodies[0]->set_kinematic(true);
    for (Rigidbody* b : bodies) b->add_force(Vec3(0, 0, 100) * (1.0f / 60.0f));
    h.run_for(3.0);
    EXPECT_NEAR(hunter->position().y, 1.0f, 1e-4f);
    const float head = h.find("Hunter/Spine/Head")->position().y;
    EXPECT_LT(head, 0.5f);
    EXPECT_GT(head, 0.0f);
    hit = physics.raycast({-3, 1.3f, 2}, {1, 0, 0}, 10);
    EXPECT_FALSE(hit && hit.object.get() == hunter);

    // Awake again: the limbs are inert and follow the root wherever it is put.
    upright();
    const Vec3 head_at = h.find("Hunter/Spine/Head")->position();
    h.step(30);
    EXPECT_NEAR(glm::distance(h.find("Hunter/Spine/Head")->position(), head_at), 0.0f, 1e-4f);
    hunter->set_position({10, 1, 10});
    h.step(2);
    EXPECT_NEAR(h.find("Hunter/Spine/Head")->position().x, head_at.x + 10.0f, 1e-3f);
    hit = physics.raycast({7, 1.3f, 10}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object.get(), hunter);
}

}  // namespace
}  // namespace ld::test

namespace ld::test {
namespace {

TEST(Bodies, ItsGripDecidesWhetherItSlidesDownASlope) {
    // A 30 degree ramp (the fixed ramp's own grip is 0.5: the two are multiplied).
    for (const auto& [friction, slides] : {std::pair{0.5f, true}, std::pair{2.0f, false}}) {
        SCOPED_TRACE(friction);
        Harness h;
        ASSERT_TRUE(h.load_scene_text(R"({"objects": [
          {"name": "Ramp", "static": true, "rotation": [30, 0, 0], "components": [{"type": "BoxCollider", "size": [4, 0.2, 6]}]}
        ]})"));
        Object& box = h.world().create_object("Box");
        box.set_rotation(euler_degrees(30, 0, 0));
        box.set_position(Vec3(0, 0.36f, 0));
        box.add_component<BoxCollider>().size = Vec3(0.5f);
        box.add_component<Rigidbody>().friction = friction;
        h.run_for(0.5);
        const Vec3 settled = box.position();
        h.run_for(1.0);
        EXPECT_EQ(glm::distance(box.position(), settled) > 0.3f, slides);
    }
}

}  // namespace
}  // namespace ld::test
