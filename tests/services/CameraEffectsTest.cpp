/*
 * Steps a small scene through simulated time and compares a field-of-view kick, a head bob and a
 * landing dip with values worked out by hand. EffectsRig holds the effects and notes the bob and
 * dip in its physics steps, while Rig loads the scene, finds the camera and sets up the kick and
 * the bob. Kick and dip run as sequences: a test starts one on the rig, steps the harness, then
 * reads the field of view or the offset. The bob moves with the physics steps once bob_speed is
 * above zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/services/CurveControlledBob.h"
#include "platform/services/FovKick.h"
#include "platform/services/LerpControlledBob.h"
#include "support/Harness.h"

namespace ld::test {

// Owns the three effects as a movement controller does, and notes what its physics steps see.
class EffectsRig : public Component {
public:
    FovKick kick;
    CurveControlledBob bob;
    LerpControlledBob dip;
    float bob_speed = 0.0f;
    std::vector<Vec3> bob_seen;
    std::vector<float> dip_seen;

    void fixed_update() override {
        if (bob_speed > 0.0f) bob_seen.push_back(bob.do_head_bob(bob_speed));
        // Noted before the running dip moves on in the same step, so the first value after a start
        // is 0 and the second 0.01.
        dip_seen.push_back(dip.offset());
    }
};

LD_COMPONENT(EffectsRig, c) {
    c.field("kick", &EffectsRig::kick, "Field-of-view kick");
    c.field("bob", &EffectsRig::bob, "Head bob");
    c.field("dip", &EffectsRig::dip, "Landing dip");
}

namespace {

struct Rig {
    Harness h;
    EffectsRig* rig = nullptr;
    Camera* camera = nullptr;
    // The text in fields lands right after the component's type, so it must begin with a comma.
    explicit Rig(const char* fields = "") {
        const std::string scene =
            std::string(R"({"objects": [{"name": "Player", "components": [{"type": "EffectsRig")") +
            fields + R"(}], "children": [{"name": "Camera", "position": [0, 1.6, 0.1],
                                  "components": [{"type": "Camera", "fieldOfView": 60}]}]}]})";
        EXPECT_TRUE(h.load_scene_text(scene, "rig.json"));
        EXPECT_TRUE(h.issues().empty()) << h.issues().front().to_string();
        rig = h.get<EffectsRig>("Player");
        camera = h.get<Camera>("Player/Camera");
        h.step(1, 0.0f);
        rig->kick.setup(*camera);
        rig->bob.setup(camera->object(), 2.0f);
    }
};

// The kick's default curve written out by hand: s = 0.5 gives 0.25 × 2 = 0.5, and s = 0.7 gives
// 0.49 × 1.6 = 0.784.
float smoothstep(float s) {
    return s * s * (3 - 2 * s);
}

TEST(FovKick, WidensAlongItsCurveAndComesBackToWhereItWasSetUp) {
    Rig r;
    r.rig->start_sequence(r.rig->kick.kick_up());
    r.h.step(5, 0.1f);
    EXPECT_NEAR(r.camera->field_of_view, 60.0f + 3.0f * smoothstep(0.5f), 1e-4f);
    r.h.step(6, 0.1f);
    EXPECT_FLOAT_EQ(r.camera->field_of_view, 63.0f);
    EXPECT_EQ(r.rig->running_sequences(), 0u);
    r.rig->start_sequence(r.rig->kick.kick_down());
    // The way down walks the same curve backwards: after 0.3 s it stands at 0.7, so 60 + 3 × 0.784
    // = 62.352.
    r.h.step(3, 0.1f);
    EXPECT_NEAR(r.camera->field_of_view, 60.0f + 3.0f * smoothstep(0.7f), 1e-4f);
    r.h.step(8, 0.1f);
    EXPECT_FLOAT_EQ(r.camera->field_of_view, 60.0f);
    // Running stops half-way: the way down starts from the width reached.
    r.rig->start_sequence(r.rig->kick.kick_up());
    r.h.step(3, 0.1f);
    r.rig->stop_all_sequences();
    r.rig->start_sequence(r.rig->kick.kick_down());
    // The kick was stopped at 0.3, so one frame down leaves 0.2; a start from full width would
    // leave 0.9.
    r.h.step(1, 0.1f);
    EXPECT_NEAR(r.camera->field_of_view, 60.0f + 3.0f * smoothstep(0.2f), 1e-4f);
    r.h.step(2, 0.1f);
    EXPECT_FLOAT_EQ(r.camera->field_of_view, 60.0f);
}

TEST(FovKick, ItsParametersComeFromTheSceneFile) {
    Rig r(
        R"(, "kick": {"fovIncrease": 10, "timeToIncrease": 0.5, "increaseCurve": [[0, 0], [1, 1]]})");
    r.rig->start_sequence(r.rig->kick.kick_up());
    r.h.step(5, 0.05f);
    EXPECT_NEAR(r.camera->field_of_view, 65.0f, 1e-4f) << "a straight curve half-way";

    // A bare harness, because Rig fails the test on any load issue and this scene must raise one.
    Harness h;
    h.load_scene_text(
        R"({"objects": [{"name": "P", "components": [{"type": "EffectsRig", "kick": {"fovIncrese": 1}}]}]})",
        "rig.json");
    ASSERT_EQ(h.issues().size(), 1u);
    EXPECT_EQ(h.issues()[0].field, "EffectsRig.kick.fovIncrese");
}

// Driven from the physics step, the bob advances by speed × fixed step ÷ step interval.
TEST(CurveControlledBob, FollowsItsCurveAroundTheCamerasPlace) {
    Rig r;
    r.rig->bob_speed = 5.0f;  // 0.05 of the curve a physics step, twice that upwards
    r.h.run_for(0.4, 1.0f / 60);
    ASSERT_GE(r.rig->bob_seen.size(), 20u);
    const Curve& c = r.rig->bob.bob_curve;
    for (size_t i = 0; i < 20; ++i) {
        // Upwards runs twice as fast as sideways and both wrap at 2: for i = 4, x is 0.25 and y is
        // 0.5.
        const float x = std::fmod(0.05f * (i + 1), 2.0f), y = std::fmod(0.1f * (i + 1), 2.0f);
        const Vec3 p = r.rig->bob_seen[i];
        EXPECT_NEAR(p.x, 0.05f * c.evaluate(x), 1e-5f) << i;
        EXPECT_NEAR(p.y, 1.6f + 0.1f * c.evaluate(y), 1e-5f) << i;
        EXPECT_FLOAT_EQ(p.z, 0.1f);
    }
    // The peaks: a full step up at a quarter cycle, a full sway sideways at half a cycle.
    EXPECT_NEAR(r.rig->bob_seen[4].y, 1.7f, 1e-5f);
    EXPECT_NEAR(r.rig->bob_seen[9].x, 0.05f, 1e-5f);
    EXPECT_NEAR(r.rig->bob_seen[19].x, 0.0f, 1e-5f);
    EXPECT_NEAR(r.rig->bob_seen[19].y, 1.6f, 1e-5f);
}

TEST(LerpControlledBob, DipsAndRisesOneStepPerPhysicsStepAtAnyFrameRate) {
    // Ten steps of 0.01 out and ten back, with a 0 before the first move and another after the
    // end: 22 values, or 0.44 s of the 0.5 s run.
    std::vector<float> expected = {0.0f};
    for (int i = 1; i <= 10; ++i) expected.push_back(0.01f * i);
    for (int i = 9; i >= 0; --i) expected.push_back(0.01f * i);
    expected.push_back(0.0f);
    for (const float dt : {1.0f / 60, 0.02f, 0.05f, 0.1f}) {
        Rig r;
        // Drops what was noted before the dip began, so that index 0 is its first physics step.
        r.rig->dip_seen.clear();
        r.rig->start_sequence(r.rig->dip.do_bob_cycle());
        r.h.run_for(0.5, dt);
        ASSERT_GE(r.rig->dip_seen.size(), expected.size()) << dt;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(r.rig->dip_seen[i], expected[i], 1e-6f) << dt << " step " << i;
    }
}

TEST(LerpControlledBob, AStoppedDipLeavesTheViewLevelAndANewerOneTakesOver) {
    Rig r;
    r.rig->start_sequence(r.rig->dip.do_bob_cycle());
    r.h.step(5, 0.02f);
    EXPECT_NEAR(r.rig->dip.offset(), 0.05f, 1e-6f);
    r.rig->stop_all_sequences();
    // Read with no frame in between: stopping itself must clear the offset, or the view would stay
    // 0.05 off.
    EXPECT_FLOAT_EQ(r.rig->dip.offset(), 0.0f);

    r.rig->start_sequence(r.rig->dip.do_bob_cycle());
    r.h.step(5, 0.02f);
    r.rig->start_sequence(r.rig->dip.do_bob_cycle());
    EXPECT_FLOAT_EQ(r.rig->dip.offset(), 0.0f);
    r.h.step(3, 0.02f);
    EXPECT_NEAR(r.rig->dip.offset(), 0.03f, 1e-6f);
    EXPECT_EQ(r.rig->running_sequences(), 1u) << "the older dip gave way";
    // A paused game holds the dip where it is.
    r.h.world().time().set_time_scale(0.0f);
    r.h.step(10, 0.02f);
    EXPECT_NEAR(r.rig->dip.offset(), 0.03f, 1e-6f);
}

}  // namespace
}  // namespace ld::test
