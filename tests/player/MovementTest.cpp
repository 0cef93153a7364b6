/*
 * Feeds axes, keys and button presses to the player and checks the resulting positions, rotations
 * and trace events over simulated time. An axis keeps its value until it is set again, so one call
 * holds the stick for the whole run that follows. Walking speed, running speed and gravity are
 * read from the controller, so the expected distances follow its tuning. Tests that measure from
 * rest first run a few frames to let things settle, and clear the trace where landings are
 * counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Slider.h"
#include "player/MouseLook.h"
#include "player/PlayerScene.h"

namespace ld::test {
namespace {

// Height is left out, so settling or falling does not count as distance walked.
float flat_distance(Vec3 a, Vec3 b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

TEST(Walk, AnyJoystickDeflectionMovesAtTheFullWalkingSpeed) {
    // The deflections range in length from 0.3 to about 1.41, yet all must cover the same ground:
    // a light touch is not slower and a full diagonal is not faster.
    for (const Vec2 stick : {Vec2(0.0f, 0.5f), Vec2(0.0f, 1.0f), Vec2(0.3f, 0.0f), Vec2(0.7f, 0.7f),
                             Vec2(1.0f, 1.0f)}) {
        PlayerScene s;
        const Vec3 from = s.player->position();
        s.h.axis("Horizontal", stick.x);
        s.h.axis("Vertical", stick.y);
        s.h.run_for(1.0);
        const float speed = s.fpc->m_WalkSpeed;
        EXPECT_NEAR(flat_distance(s.player->position(), from), speed * 1.0f, speed * 0.04f)
            << stick.x << ", " << stick.y;
        EXPECT_TRUE(s.fpc->m_IsWalking);  // no keyboard: never running
    }
}

TEST(Walk, LeftShiftRuns) {
    PlayerScene s;
    const Vec3 from = s.player->position();
    s.h.key("LeftShift", true);
    s.h.axis("Vertical", 1.0f);
    s.h.run_for(1.0);
    EXPECT_FALSE(s.fpc->m_IsWalking);
    // After one second the distance in metres equals the speed in metres per second, so the two
    // are compared directly, with 4% to spare.
    EXPECT_NEAR(flat_distance(s.player->position(), from), s.fpc->m_RunSpeed,
                s.fpc->m_RunSpeed * 0.04f);
}

TEST(Walk, WalkingIntoALightLooseBodyShovesItAndAKinematicOneStays) {
    for (const bool kinematic : {false, true}) {
        PlayerScene s(std::string(R"({"name": "Crate", "position": [0, 0.2, 0.9], "components": [
            {"type": "BoxCollider", "size": [0.4, 0.4, 0.4]}, {"type": "Rigidbody", "mass": 0.3, "isKinematic": )") +
                      (kinematic ? "true" : "false") + "}]}");
        Object* crate = s.h.find("Crate");
        // Lets the crate settle first, so that only the shove is measured.
        s.h.step(10);
        const Vec3 at = crate->position();
        s.h.axis("Vertical", 1.0f);
        s.h.run_for(1.0);
        const float moved = crate->position().z - at.z;
        if (kinematic)
            EXPECT_NEAR(moved, 0.0f, 1e-4f);
        else
            EXPECT_GT(moved, 0.3f);
    }
}

// A steady walk into a loose crate gives a steady shove: the push goes with the speed the player
// asks for, not with the capsule's own speed once the crate holds it up, and never past the walk.
TEST(Walk, WalkingIntoALooseCrateKeepsShovingIt) {
    struct Case {
        float mass;
        float each_half_second;  // metres the crate moves in every half second after the first
    };
    for (const Case c : {Case{0.3f, 0.7f}, Case{1.0f, 0.5f}, Case{4.0f, 0.08f}}) {
        SCOPED_TRACE(testing::Message() << c.mass << " kg");
        PlayerScene s(R"({"name": "Crate", "position": [0, 0.2, 0.9], "components": [
            {"type": "BoxCollider", "size": [0.4, 0.4, 0.4]}, {"type": "Rigidbody", "mass": )" +
                      std::to_string(c.mass) + "}]}");
        Object* crate = s.h.find("Crate");
        s.h.step(10);
        s.h.axis("Vertical", 1.0f);
        s.h.run_for(0.5);
        // The first half second is skipped because the player still has to reach the crate and get
        // it moving. Three separate windows catch a push that starts well and then fades, which
        // one total distance could hide.
        for (int i = 0; i < 3; ++i) {
            const float from = crate->position().z;
            s.h.run_for(0.5);
            const float moved = crate->position().z - from;
            EXPECT_GT(moved, c.each_half_second) << "half second " << i + 2;
            // Half a second at the walk covers half of m_WalkSpeed in metres; the 5 cm is slack.
            EXPECT_LT(moved, 0.5f * s.fpc->m_WalkSpeed + 0.05f) << "no faster than the walk";
            EXPECT_LT(s.player->position().z, crate->position().z) << "still behind it";
        }
    }
}

TEST(Footsteps, TheSameClipNeverPlaysTwiceInARow) {
    PlayerScene s;
    s.h.axis("Vertical", 1.0f);
    s.h.run_for(10.0);
    // Collects the step clips in the order they were played. Searching with rfind from position 0
    // matches only at the start of the name, so each variant of the step sound counts and other
    // sounds do not.
    std::vector<std::string> steps;
    for (const TraceEvent* e : s.h.events("sound"))
        if (e->str("clip").rfind("sfx/playerStep", 0) == 0) steps.push_back(e->str("clip"));
    // Without a minimum count the loop below would pass on an empty list.
    ASSERT_GE(steps.size(), 10u);
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_NE(steps[i], steps[i - 1]) << "step " << i;
}

TEST(View, TheSliderScalesTheTurnAndZeroFreezesIt) {
    for (const float value : {0.0f, 0.5f, 1.0f}) {
        PlayerScene s;
        s.h.get<Slider>("Player/Pause/Panel/Box/Sensitivity")->value = value;
        const Quat body = s.player->rotation();
        const Quat cam = s.h.find("Player/Camera")->local_rotation();
        s.h.axis("MX", 1.0f);
        s.h.axis("MY", 0.4f);
        s.h.run_for(1.0);
        // A full slider and an MX of 1 turn the body 50 degrees in a second, so 0.5 gives 25.
        const float yaw = angle_between(body * kForward, s.player->forward());
        EXPECT_NEAR(yaw, 50.0f * value, 1.0f) << value;
        if (value == 0.0f) {
            // Compared exactly: at zero the rotations must not change even by rounding.
            EXPECT_EQ(s.player->rotation(), body);
            EXPECT_EQ(s.h.find("Player/Camera")->local_rotation(), cam);
        }
    }
}

TEST(View, PitchStopsAtStraightUpAndStraightDown) {
    for (const float my : {8.0f, -8.0f}) {
        PlayerScene s;
        s.h.axis("MY", my);
        s.h.run_for(2.0);
        const Object* cam = s.h.find("Player/Camera");
        const float pitch = MouseLook::pitch_of(cam->local_rotation());
        // Pitch is negative upwards, so a positive MY ends at -90 with the camera's forward
        // pointing along +Y.
        EXPECT_NEAR(pitch, my > 0 ? -90.0f : 90.0f, 0.01f);
        EXPECT_NEAR(cam->forward().y, my > 0 ? 1.0f : -1.0f, 1e-4f);
        // Turning on does not pass the pole.
        s.h.run_for(0.5);
        EXPECT_NEAR(MouseLook::pitch_of(cam->local_rotation()), pitch, 0.01f);
    }
}

TEST(View, AimingTurnsBodyAndCameraAndTheViewStaysThere) {
    PlayerScene s;
    // To the right, above the eyes and behind the player, so the aim needs both a turn of more
    // than 90 degrees and a pitch.
    const Vec3 point(3.0f, 2.5f, -2.0f);
    s.aim(point);
    // Five frames rather than one, to catch a view that swings back after the aim.
    s.h.step(5);
    const Object* cam = s.h.find("Player/Camera");
    EXPECT_NEAR(glm::dot(cam->forward(), glm::normalize(point - cam->position())), 1.0f, 1e-4f);
    EXPECT_NEAR(s.player->up().y, 1.0f, 1e-5f);  // the body only turns about the vertical
}

TEST(Camera, StandsAtHalfAMetreWhileCrouchedAndStill) {
    PlayerScene s;
    s.h.press("crouch");
    s.h.run_for(1.0);
    // This height is measured from the body's origin, not the floor. Standing it is 0.7, which
    // with the origin at 0.95 gives the 1.65 m eye height.
    EXPECT_FLOAT_EQ(s.h.find("Player/Camera")->local_position().y, 0.5f);
}

// A platform 1 m high ending at z = 2, the floor beyond.
constexpr const char* kLedge =
    R"({"name": "Platform", "static": true, "position": [0, 0.5, -3], "components": [{"type": "BoxCollider", "size": [4, 1, 10]}]})";

TEST(Fall, WalkingOffALedgeZeroesTheFallOnceAndLandingStopsIt) {
    PlayerScene s(kLedge);
    // The origin stands 0.95 above the ground, so 1.95 puts the feet on the platform's top at 1 m,
    // with one metre left to walk to the edge.
    s.player->set_position({0.0f, 1.95f, 1.0f});
    s.h.run_for(0.5);
    ASSERT_TRUE(s.capsule->is_grounded());
    // Drops any landing from the set-up, so the count at the end covers only the fall from the
    // ledge.
    s.h.clear_events();

    s.h.axis("Vertical", 1.0f);
    struct Frame {
        bool grounded;
        float fall;
    };
    std::vector<Frame> frames;
    for (int i = 0; i < 100; ++i) {
        s.h.step(1, 0.02f);  // one physics step a frame
        frames.push_back({s.capsule->is_grounded(), s.fpc->move_direction().y});
    }
    // off is the first frame in the air and land the first one back on the ground; the frames
    // between them are the fall.
    size_t off = 0;
    while (off < frames.size() && frames[off].grounded) ++off;
    ASSERT_LT(off, frames.size());
    EXPECT_FLOAT_EQ(frames[off].fall, 0.0f);  // the ground's downward push is dropped once
    size_t land = off;
    while (land < frames.size() && !frames[land].grounded) ++land;
    ASSERT_LT(land, frames.size());
    // Makes sure that the loop below has at least three differences to compare.
    ASSERT_GT(land, off + 3);
    // Then gravity, doubled, from a standstill.
    const float per_step = -9.81f * s.fpc->m_GravityMultiplier * 0.02f;
    // With a multiplier of 2, each frame adds -9.81 * 2 * 0.02, about -0.39 m/s. The 0.02 must
    // match the step used above. Starting at off + 1 leaves out the frame in which the speed was
    // set to zero.
    for (size_t i = off + 1; i < land; ++i)
        EXPECT_NEAR(frames[i].fall - frames[i - 1].fall, per_step, 1e-4f) << "frame " << i;

    EXPECT_EQ(s.events("land"), 1);
    EXPECT_EQ(s.sounds("playerLand"), 1);
    EXPECT_NEAR(s.player->position().y, 0.95f, 0.06f);
    // The dip runs and ends; the camera is back at its height.
    s.h.axis("Vertical", 0.0f);
    s.h.run_for(1.0);
    EXPECT_NEAR(s.h.find("Player/Camera")->local_position().y, 0.7f, 1e-4f);
}

// Changing height keeps the feet on the floor: nothing falls, so nothing lands.
TEST(Fall, CrouchingAndStandingUpAreNoLanding) {
    PlayerScene s;
    s.h.run_for(0.5);
    s.h.clear_events();
    const float standing = s.player->position().y;
    s.h.press("crouch");
    s.h.run_for(1.0);
    // The origin sinks from about 0.95 to 0.30 as the capsule shortens. If the capsule shrank
    // about its centre instead, the feet would leave the floor and the drop would count as a
    // landing.
    EXPECT_NEAR(s.player->position().y, standing - 0.65f, 0.02f) << "the feet stay on the floor";
    s.h.press("getup");
    s.h.run_for(1.0);
    EXPECT_FALSE(s.ray->crouch);
    EXPECT_NEAR(s.player->position().y, standing, 0.02f);
    EXPECT_EQ(s.events("land"), 0);
    EXPECT_EQ(s.sounds("playerLand"), 0);
    EXPECT_NEAR(s.h.find("Player/Camera")->local_position().y, 0.7f, 1e-4f) << "no landing dip";
}

TEST(Jump, ARequestInTheAirFiresOnTheFirstGroundedStep) {
    PlayerScene s;
    s.player->set_position({0.0f, 3.0f, 0.0f});
    s.h.step();
    ASSERT_FALSE(s.capsule->is_grounded());
    s.h.press("Jump");
    s.h.step();
    // The request is kept while the player is in the air, and its sound waits until the jump
    // really happens.
    EXPECT_TRUE(s.fpc->jump_pending());
    EXPECT_EQ(s.sounds("playerJump"), 0);
    s.h.run_for(1.5);
    EXPECT_FALSE(s.fpc->jump_pending());
    EXPECT_EQ(s.sounds("playerJump"), 1);
    // The run is long enough for the fall and for the jump that follows it. A count of one shows
    // that the request is used up and does not fire again on later grounded steps.
    EXPECT_EQ(s.events("jump"), 1);
}

}  // namespace
}  // namespace ld::test
