#include <gtest/gtest.h>

#include <algorithm>

#include "flow/Settings.h"
#include "platform/render/Camera.h"
#include "player/PlayerScene.h"

namespace ld::test {
namespace {

// The chosen field of view is the view at rest: a run widens it by the kick and brings it back
// to the chosen one, not to the usual 60 degrees.
TEST(ViewSettings, TheFieldOfViewIsTheOneARunWidensFromAndReturnsTo) {
    PlayerScene s;
    const Camera* camera = s.h.get<Camera>("Player/Camera");
    s.h.world().service<Settings>().set(Settings::Id::FieldOfView, 80.0f);
    s.h.step();
    EXPECT_FLOAT_EQ(camera->field_of_view, 80.0f);
    s.h.axis("Vertical", 1.0f);
    s.h.step(5);
    s.h.key("LeftShift", true);
    s.h.run_for(1.5);
    EXPECT_FLOAT_EQ(camera->field_of_view, 80.0f + s.fpc->m_FovKick.fov_increase);
    s.h.key("LeftShift", false);
    s.h.run_for(1.5);
    EXPECT_FLOAT_EQ(camera->field_of_view, 80.0f);
}

// Until the player chooses a field of view, the camera keeps the one its scene gives it.
TEST(ViewSettings, AnUnchosenFieldOfViewIsTheScenes) {
    Harness h;
    std::string scene = player_scene("");
    const std::string player = R"({"name": "Player", "template": "player", "position": [0, 0.95, 0]})";
    scene.replace(scene.find(player), player.size(),
                  R"({"name": "Player", "template": "player", "position": [0, 0.95, 0], "children": [
                      {"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 70}]}]})");
    ASSERT_TRUE(h.load_scene_text(scene, "wide.json"));
    h.step(3);
    h.world().service<Settings>().set(Settings::Id::Volume, 0.5f);  // another setting changes
    h.step();
    EXPECT_FLOAT_EQ(h.get<Camera>("Player/Camera")->field_of_view, 70.0f);
    h.world().service<Settings>().set(Settings::Id::FieldOfView, 60.0f);
    h.step();
    EXPECT_FLOAT_EQ(h.get<Camera>("Player/Camera")->field_of_view, 60.0f) << "chosen, even as the usual value";
}

// Without head bob the view is steady while walking; crouching still lowers it.
TEST(ViewSettings, HeadBobOffHoldsTheViewSteadyWhileWalking) {
    for (const bool bob : {true, false}) {
        SCOPED_TRACE(bob ? "bob on" : "bob off");
        PlayerScene s;
        s.h.world().service<Settings>().set(Settings::Id::HeadBob, bob ? 1.0f : 0.0f);
        s.h.run_for(1.0);  // landed and still: the camera where it started
        const Object* camera = s.h.find("Player/Camera");
        const Vec3 rest = camera->local_position();
        EXPECT_NEAR(rest.y, 0.7f, 1e-4f);
        s.h.axis("Vertical", 1.0f);
        float lowest = rest.y, highest = rest.y, widest = 0.0f;
        for (int i = 0; i < 120; ++i) {
            s.h.step();
            lowest = std::min(lowest, camera->local_position().y);
            highest = std::max(highest, camera->local_position().y);
            widest = std::max(widest, std::abs(camera->local_position().x - rest.x));
        }
        EXPECT_EQ(highest - lowest > 0.01f, bob);
        EXPECT_EQ(widest > 0.001f, bob);
        s.h.axis("Vertical", 0.0f);
        s.h.press("crouch");
        s.h.run_for(0.5);
        EXPECT_FLOAT_EQ(camera->local_position().y, 0.5f);
    }
}

}  // namespace
}  // namespace ld::test
