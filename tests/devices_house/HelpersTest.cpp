/*
 * Tests four small behaviours, each in a tiny world built from scene text: the bat's hit box
 * during a swing, a steady rotation, the two-finger zoom and the zone that puts the player back.
 * The expected values are worked out from elapsed time, finger travel or walking speed rather than
 * copied from a run. Two local types help: one feeds touches to a camera frame by frame, the other
 * walks the player's capsule into the zone.
 */
#include <gtest/gtest.h>

#include "House.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace ld::test {
namespace {

TEST(BaseballBatController, TheHitBoxIsLiveOnlyInsideTheSwingWindow) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "batHand", "tag": "bat", "components": [
        {"type": "Animator", "controller": "animations/bat"},
        {"type": "BoxCollider", "size": [0.06, 0.06, 0.7]},
        {"type": "BaseballBatController"}]}]})"));
    h.step();
    BoxCollider* box = h.get<BoxCollider>("batHand");
    EXPECT_FALSE(box->enabled()) << "off from the start";
    h.get<Animator>("batHand")->set_trigger("attack");
    const double swung = h.world().time().time();
    // Collects the state of the box after each frame for a full second and judges it afterwards.
    std::vector<std::pair<double, bool>> seen;
    while (h.world().time().time() < swung + 1.0) {
        h.step();
        seen.emplace_back(h.world().time().time() - swung, box->enabled());
    }
    for (const auto& [t, on] : seen) {
        // The box switches on a frame, so the stretches around both edges are left open: a sample
        // at 0.12 s or 0.32 s is checked neither way.
        if (t < 0.11 || t > 0.34) {
            EXPECT_FALSE(on) << t;
        } else if (t > 0.14 && t < 0.31) {
            EXPECT_TRUE(on) << t;
        }
    }
}

TEST(RotateObject, FifteenDegreesASecondAboutTheWorldUpAtAnyFrameRate) {
    for (const float dt : {1.0f / 20, 1.0f / 60, 1.0f / 144}) {
        SCOPED_TRACE(dt);
        Harness h;
        ASSERT_TRUE(h.load_scene_text(
            R"({"objects": [{"name": "Fan", "rotation": [30, 0, 0], "components": [{"type": "RotateObject"}]}]})"));
        Object* fan = h.find("Fan");
        const Quat before = fan->rotation();
        h.run_for(2.0, dt);
        // Taken from the world's clock and not from the 2 s asked for, because a run is made of
        // whole frames and may end slightly off.
        const float turned = static_cast<float>(h.world().time().time()) * 15.0f;
        // Multiplying from the left turns about the world's up axis. The other order would turn
        // about the fan's own axis, which is tilted by 30 degrees.
        const Quat expected = glm::angleAxis(glm::radians(turned), kUp) * before;
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped.
        EXPECT_NEAR(std::abs(glm::dot(fan->rotation(), expected)), 1.0f, 1e-5f);
        // Keeps the clock honest: at 20 frames a second one frame is 0.75 degrees, and the total
        // may miss 30 by no more than that.
        EXPECT_NEAR(turned, 30.0f, 15.0f * dt + 1e-3f);
    }
}

struct Pinch {
    Harness h;
    Camera* cam = nullptr;
    explicit Pinch(bool orthographic) {
        EXPECT_TRUE(h.load_scene_text(std::string(R"({"objects": [{"name": "Map", "components": [
            {"type": "Camera", "fieldOfView": 60, "orthographicSize": 5, "orthographic": )") +
                                      (orthographic ? "true" : "false") +
                                      R"(}, {"type": "PinchZoom"}]}]})"));
        cam = h.get<Camera>("Map");
        // Runs one frame without touches before the first pinch.
        h.step();
    }
    // One frame with fingers at `at` that moved by `moved` since the last one.
    void touch(std::vector<std::pair<Vec2, Vec2>> fingers) {
        std::vector<Touch> touches;
        // A finger's place in the list becomes its id, so callers should keep the same order from
        // frame to frame.
        for (size_t i = 0; i < fingers.size(); ++i)
            touches.push_back(Touch{static_cast<int>(i), fingers[i].first, fingers[i].second,
                                    Touch::Phase::Moved});
        h.world().input().set_touches(touches);
        h.step();
    }
};

TEST(PinchZoom, TwoFingersZoomAndOnlyTwo) {
    Pinch p(false);
    // Each finger 5 px closer to the other: the pinch closes by 10 px and the view widens 5
    // degrees.
    const std::pair<Vec2, Vec2> left{{100, 100}, {5, 0}}, right{{200, 100}, {-5, 0}},
        third{{150, 300}, {0, 0}};
    p.touch({left});
    EXPECT_FLOAT_EQ(p.cam->field_of_view, 60.0f) << "one finger";
    p.touch({left, right, third});
    EXPECT_FLOAT_EQ(p.cam->field_of_view, 60.0f) << "three fingers";
    // The fingers are 100 px apart now and were 110 px apart a frame ago, from 95 to 205. Those 10
    // px give 5 degrees, or half a degree per pixel.
    p.touch({left, right});
    EXPECT_FLOAT_EQ(p.cam->field_of_view, 65.0f);
    p.touch({{{100, 100}, {-5, 0}}, {{200, 100}, {5, 0}}});
    EXPECT_FLOAT_EQ(p.cam->field_of_view, 60.0f) << "spreading narrows it again";
}

TEST(PinchZoom, TheViewAndTheOrthographicSizeStayInTheirRange) {
    // The fingers stand 800 px apart and were 1200 px apart before. At half a degree per pixel
    // that asks for 200 degrees more, and 60 + 200 is cut to 179.9.
    const std::pair<Vec2, Vec2> closing[] = {{{100, 100}, {200, 0}},
                                             {{900, 100}, {-200, 0}}};  // 400 px
    const std::pair<Vec2, Vec2> opening[] = {{{100, 100}, {-200, 0}}, {{900, 100}, {200, 0}}};
    Pinch p(false);
    p.touch({closing[0], closing[1]});
    EXPECT_FLOAT_EQ(p.cam->field_of_view, 179.9f);
    for (int i = 0; i < 3; ++i) p.touch({opening[0], opening[1]});
    EXPECT_FLOAT_EQ(p.cam->field_of_view, 0.1f);

    Pinch o(true);
    for (int i = 0; i < 3; ++i) o.touch({opening[0], opening[1]});
    EXPECT_FLOAT_EQ(o.cam->orthographic_size, 0.1f);
    for (int i = 0; i < 3; ++i) o.touch({closing[0], closing[1]});
    // Three pinches of 400 px at half a unit per pixel add 600 to the lower limit. The field of
    // view stays at 60, since an orthographic camera zooms by its size alone.
    EXPECT_FLOAT_EQ(o.cam->orthographic_size, 0.1f + 600.0f) << "no upper limit";
    EXPECT_FLOAT_EQ(o.cam->field_of_view, 60.0f);
}

// Walks its capsule along +X at 2 m/s.
class Walk : public Component {
public:
    void fixed_update() override {
        // The downward part presses the capsule onto the floor as it walks; an object without a
        // controller stays where it is.
        if (auto* cc = get_component<CharacterController>())
            cc->move(Vec3(2.0f, -1.0f, 0.0f) * time().delta());
    }
};

TEST(ResetPosition, ThePlayerIsPutBackFacingTheWayItFacedAndNothingElseIs) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
        {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
        {"name": "Spawn", "position": [-5, 1, 3]},
        {"name": "Fence", "position": [3, 1, 0], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 10]},
            {"type": "ResetPosition", "playerResetTransform": "Spawn", "Player": "Walker"}]},
        {"name": "Walker", "tag": "Player", "position": [0, 1, 0], "rotation": [0, 37, 0],
         "components": [{"type": "CharacterController", "height": 1.8, "radius": 0.3}]},
        {"name": "Crate", "tag": "Untagged", "position": [3, 3, 2], "components": [
            {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "Rigidbody"}]}]})"));
    Object* walker = h.find("Walker");
    const Quat facing = walker->rotation();
    // Added from code after loading, so the type needs no registered name.
    walker->add_component<Walk>();
    h.run_for(2.0);
    // The crate starts above the zone and within its width, so it has to fall through it. An
    // unchanged x shows that it was not sent to the spawn at -5.
    EXPECT_TRUE(h.find("Crate")->position().y < 1.0f)
        << "the crate fell through the zone, untouched";
    EXPECT_NEAR(h.find("Crate")->position().x, 3.0f, 1e-3f);
    ASSERT_FALSE(h.events("reset").empty());
    // The zone begins at x = 2.5, so the capsule of radius 0.3 touches it at about 2.2, after 1.1
    // s at 2 m/s. The 0.9 s left take it from -5 to about -3.2, too short for a second reset.
    EXPECT_EQ(h.events("reset").size(), 1u);
    EXPECT_LT(walker->position().x, 0.0f) << "put back at the spawn and walking on from there";
    EXPECT_NEAR(walker->position().z, 3.0f, 1e-3f);
    // The spawn has no rotation of its own, so a reset that copied it would lose the 37 degrees.
    EXPECT_NEAR(std::abs(glm::dot(walker->rotation(), facing)), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace ld::test
