#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/World.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// A bar 1 m long lying along +X from a pivot at 2 m, linked to the world by `joint` (written as
// the members of a component). The bar falls from horizontal.
std::string bar(const std::string& joint) {
    return R"({"objects": [
  {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "Bar", "position": [0.5, 2, 0], "components": [
     {"type": "BoxCollider", "size": [1, 0.1, 0.1]},
     {"type": "Rigidbody", "mass": 2, "angularDrag": 2},
     {)" + joint + R"(, "anchor": [-0.5, 0, 0]}]}
]})";
}

float degrees_below_horizontal(const Object& bar) {
    const Vec3 along = bar.right();
    return glm::degrees(std::asin(std::clamp(-along.y, -1.0f, 1.0f)));
}

TEST(Joints, AHingeHoldsItsPivotAndStopsAtItsLimits) {
    struct Case {
        const char* joint;
        float rests_at;  // degrees below the horizontal
        float within = 4.0f;
    };
    const Case cases[] = {
        {R"("type": "HingeJoint", "axis": [0, 0, 1], "minAngle": -30, "maxAngle": 30)", 30.0f},
        {R"("type": "HingeJoint", "axis": [0, 0, 1], "minAngle": -60, "maxAngle": 0)", 60.0f},
        {R"("type": "HingeJoint", "axis": [0, 0, 1], "minAngle": 0, "maxAngle": 45)", 0.0f},
        // Free, it swings through and settles hanging (or still swinging a little).
        {R"("type": "HingeJoint", "axis": [0, 0, 1], "useLimits": false)", 90.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joint);
        Harness h;
        ASSERT_TRUE(h.load_scene_text(bar(c.joint)));
        ASSERT_TRUE(h.issues().empty());
        Object* b = h.find("Bar");
        float worst_gap = 0.0f, worst_tilt = 0.0f;
        for (int i = 0; i < 60 * 4; ++i) {
            h.step(1);
            const Vec3 pivot = b->transform_point({-0.5f, 0, 0});
            worst_gap = std::max(worst_gap, glm::distance(pivot, Vec3(0, 2, 0)));
            // It only turns about its axis: it never leaves the plane across Z.
            worst_tilt = std::max(worst_tilt, std::abs(b->right().z));
        }
        EXPECT_LT(worst_gap, 0.035f) << "stretched at most a little as it swings into its stop";
        EXPECT_LT(worst_tilt, 0.02f);
        EXPECT_NEAR(degrees_below_horizontal(*b), c.rests_at, c.within);
    }
}

TEST(Joints, AConeTwistJointSwingsNoFurtherThanItsCone) {
    struct Case {
        float swing;
        float rests_at;
    };
    for (const Case c : {Case{30.0f, 30.0f}, Case{70.0f, 70.0f}}) {
        SCOPED_TRACE(c.swing);
        Harness h;
        const std::string limit = std::to_string(c.swing);
        ASSERT_TRUE(h.load_scene_text(bar(R"("type": "ConeTwistJoint", "axis": [1, 0, 0], "swingAxis": [0, 1, 0],
           "swing1Limit": )" + limit + R"(, "swing2Limit": )" + limit + R"(, "twistLimit": 10)")));
        Object* b = h.find("Bar");
        h.run_for(4.0);
        EXPECT_LT(glm::distance(b->transform_point({-0.5f, 0, 0}), Vec3(0, 2, 0)), 0.02f);
        EXPECT_NEAR(degrees_below_horizontal(*b), c.rests_at, 5.0f);
    }
}

// Two blocks side by side, the second linked to the first at their shared face.
constexpr const char* kPair = R"({"objects": [
  {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "A", "position": [0, 2, 0], "components": [
     {"type": "BoxCollider", "size": [0.4, 0.2, 0.2]}, {"type": "Rigidbody", "mass": 5, "isKinematic": true}]},
  {"name": "B", "position": [0.45, 2, 0], "components": [
     {"type": "BoxCollider", "size": [0.4, 0.2, 0.2]}, {"type": "Rigidbody", "mass": 3, "isKinematic": true, "angularDrag": 1},
     {"type": "HingeJoint", "connectedBody": "A", "anchor": [-0.225, 0, 0], "axis": [0, 0, 1], "minAngle": -45, "maxAngle": 45}]}
]})";

float gap(Harness& h) {
    return glm::distance(h.find("A")->transform_point({0.225f, 0, 0}), h.find("B")->transform_point({-0.225f, 0, 0}));
}

TEST(Joints, TwoKinematicBodiesAreNotLinkedTwoDynamicOnesFallAsOneAndRest) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kPair));
    ASSERT_TRUE(h.issues().empty());
    Object* a = h.find("A");
    Object* b = h.find("B");
    h.step(5);
    // Both kinematic: each goes where code puts it.
    a->translate({0, 0, 1});
    h.step(5);
    EXPECT_NEAR(b->position().z, 0.0f, 1e-4f);
    a->translate({0, 0, -1});
    h.step(2);

    // Let go: they fall linked, land and lie still on the floor.
    a->get_component<Rigidbody>()->set_kinematic(false);
    b->get_component<Rigidbody>()->set_kinematic(false);
    float worst = 0.0f;
    for (int i = 0; i < 60 * 3; ++i) {
        h.step(1);
        worst = std::max(worst, gap(h));
        EXPECT_GT(a->position().y, 0.05f) << "frame " << i;
        EXPECT_GT(b->position().y, 0.05f) << "frame " << i;
    }
    EXPECT_LT(worst, 0.03f);
    const Vec3 a_rest = a->position(), b_rest = b->position();
    h.run_for(2.0);
    EXPECT_LT(glm::distance(a->position(), a_rest), 0.005f) << "no creeping or jitter at rest";
    EXPECT_LT(glm::distance(b->position(), b_rest), 0.005f);
    EXPECT_NEAR(a->position().y, 0.1f, 0.03f);

    // One kinematic, one dynamic: the dynamic one hangs from the one code moves.
    a->get_component<Rigidbody>()->set_kinematic(true);
    a->set_position({0, 2, 0});
    a->set_rotation(Quat(1, 0, 0, 0));
    h.run_for(1.5);
    EXPECT_LT(gap(h), 0.03f);
    EXPECT_LT(b->position().y, 2.0f) << "it swings down as far as the hinge allows";
}

TEST(Joints, ALinkWhoseBodyIsGoneLetsTheOtherFallFree) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kPair));
    Object* b = h.find("B");
    h.find("A")->get_component<Rigidbody>()->set_kinematic(false);
    b->get_component<Rigidbody>()->set_kinematic(false);
    h.run_for(0.2);
    h.world().destroy(*h.find("A"));
    h.run_for(2.0);
    EXPECT_NEAR(b->position().y, 0.1f, 0.05f) << "landed on its own";
    // A link without a body on its own object links nothing, and says so once.
    Object& loose = h.world().create_object("Loose");
    auto& joint = loose.add_component<HingeJoint>();
    joint.connectedBody = b->get_component<Rigidbody>();
    h.run_for(0.5);
    EXPECT_NEAR(b->position().y, 0.1f, 0.05f);
}

}  // namespace
}  // namespace ld::test
