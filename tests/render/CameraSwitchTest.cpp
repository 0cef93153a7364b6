/*
 * Checks which of several cameras draws as they are enabled, disabled, activated and destroyed,
 * first through the trace alone and then through rendered pixels. Both ways start from the same
 * scene text, whose cameras differ in depth and background colour, so a switch shows as an event
 * or as a colour. The steps within a test build on one another, each leaving the scene as the next
 * one needs it, so their order matters.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/io/SceneManager.h"
#include "platform/render/Camera.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// The player's camera, a capture camera above it and a hiding place's camera, as the game switches
// between them: the enabled camera of highest depth on an active object draws.
constexpr const char* kCameras = R"({"objects": [
    {"name": "Player", "children": [
        {"name": "Eyes", "components": [{"type": "Camera", "depth": 0, "background": "#ff0000"}]}]},
    {"name": "DeadCamera", "active": false, "components": [{"type": "Camera", "depth": 2, "background": "#00ff00"}]},
    {"name": "Locker", "children": [
        {"name": "HideCamera", "components": [{"type": "Camera", "depth": 1, "background": "#0000ff", "enabled": false}]}]},
    {"name": "Twin", "components": [{"type": "Camera", "depth": 0, "background": "#ffffff"}]}
]})";

// Returns the names from the camera events since the last clear and then clears them, so two calls
// in a row never report the same switch twice.
std::vector<std::string> switches(Harness& h) {
    std::vector<std::string> out;
    for (const TraceEvent* e : h.events("camera")) out.push_back(e->str("camera"));
    h.clear_events();
    return out;
}

TEST(CameraSwitches, TheTraceNamesEachCameraThatTakesOverEvenHeadless) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kCameras));
    h.step();
    // Of equal depth, the first in the scene draws.
    EXPECT_EQ(switches(h), std::vector<std::string>{"Player/Eyes"});
    h.step(3);
    EXPECT_TRUE(switches(h).empty()) << "no event while nothing changes";

    h.get<Camera>("Locker/HideCamera")->set_enabled(true);
    h.step();
    EXPECT_EQ(switches(h), std::vector<std::string>{"Locker/HideCamera"});
    h.find("DeadCamera")->set_active(true);
    h.step();
    EXPECT_EQ(switches(h), std::vector<std::string>{"DeadCamera"});
    // Both cameras above depth 0 go out before a single step, so one event is expected, straight
    // to Player/Eyes, with no stop at Locker/HideCamera.
    h.get<Camera>("DeadCamera")->set_enabled(false);
    h.find("Locker")->set_active(false);  // a parent's switch counts too
    h.step();
    EXPECT_EQ(switches(h), std::vector<std::string>{"Player/Eyes"});
    // Destroying the parent takes its child camera with it, which leaves Twin, the other camera of
    // depth 0.
    h.world().destroy(*h.find("Player"));
    h.step();
    EXPECT_EQ(switches(h), std::vector<std::string>{"Twin"});
    h.world().destroy(*h.find("Twin"));
    h.step();
    // Read directly because the helper returns only the new camera's name and the previous one is
    // checked too.
    const auto last = h.events("camera");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]->str("camera"), "") << "none draws";
    EXPECT_EQ(last[0]->str("previous"), "Twin");
}

TEST(CameraSwitches, AFreshSceneReportsItsCameraBeforeItsFirstFrame) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kCameras));
    h.step();
    // Drops the first scene's event. No step follows the load below, so the event found there must
    // come from loading itself.
    h.clear_events();
    ASSERT_TRUE(h.world().scenes().load_text_now(
        R"({"objects": [{"name": "EndCamera", "components": [{"type": "Camera"}]}]})", "end"));
    EXPECT_EQ(switches(h), std::vector<std::string>{"EndCamera"});
}

using CameraDrawing = RenderTest;

TEST_F(CameraDrawing, TheHighestDepthDrawsAndTheNextTakesOverWhenItIsDisabled) {
    load(kCameras);
    struct Step {
        const char* what;
        std::function<void(Harness&)> act;
        Rgb seen;
        const char* camera;
    };
    const Step steps[] = {
        {"start", [](Harness&) {}, {255, 0, 0}, "Player/Eyes"},
        {"hide",
         [](Harness& h) { h.get<Camera>("Locker/HideCamera")->set_enabled(true); },
         {0, 0, 255},
         "Locker/HideCamera"},
        {"caught",
         [](Harness& h) { h.find("DeadCamera")->set_active(true); },
         {0, 255, 0},
         "DeadCamera"},
        {"capture camera off",
         [](Harness& h) { h.get<Camera>("DeadCamera")->set_enabled(false); },
         {0, 0, 255},
         "Locker/HideCamera"},
        {"every camera off",
         [](Harness& h) {
             for (Camera* c : h.world().find_objects_of_type<Camera>()) c->set_enabled(false);
         },
         {0, 0, 0},
         ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(harness());
        auto image = frame();
        EXPECT_EQ(renderer().stats().camera, s.camera);
        // The scene has no meshes, so two opposite corners and the centre must all show the
        // background.
        for (auto [x, y] : {std::pair{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}})
            EXPECT_TRUE(near(pixel(*image, x, y), s.seen, 1)) << pixel(*image, x, y);
    }
}

}  // namespace
}  // namespace ld::test
