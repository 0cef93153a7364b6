/*
 * Loads the game's animation files into a test world and checks how they move objects over time.
 * The first test only reads the JSON files. The door, bat and lever tests each load a scene from
 * text, set a bool or trigger on an Animator, advance the Harness with run_for, and compare state
 * names, poses and counted events. Waits add up within a test, so each check depends on the ones
 * before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AnimProbe.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "support/Harness.h"

// The example controllers in content/animations/ work as their notes say.
namespace ld::test {
namespace {

// Every file in content/animations/ reads as a controller or, failing that, as a clip.
TEST(ExampleAnimations, EveryAnimationFileInTheContentLoads) {
    Harness h;
    const std::filesystem::path dir =
        std::filesystem::path(h.world().assets().content_dir()) / "animations";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        const std::string name = "animations/" + entry.path().stem().string();
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        // A quoted "states" anywhere in the text selects the controller loader, so a clip that
        // used this key would be read as a controller.
        const bool controller = text.str().find("\"states\"") != std::string::npos;
        if (controller)
            EXPECT_TRUE(h.world().assets().load<AnimatorController>(name, &error)) << error;
        else
            EXPECT_TRUE(h.world().assets().load<AnimationClip>(name, &error)) << error;
    }
    // Without a minimum count the test would pass on an empty folder, since the loop would check
    // nothing.
    EXPECT_GE(files, 6);
}

// Takes |dot| because q and -q are the same rotation, and caps it at 1 because rounding could push
// it out of acos's domain. For a quarter turn against the identity, dot is 0.7071, acos gives 45
// degrees, and doubling gives 90.
float angle_between_rotations(Quat a, Quat b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(glm::normalize(a),
                                                                           glm::normalize(b))))));
}

TEST(ExampleAnimations, TheDoorSwingsEitherWayFromWhereItWasPlaced) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "Door", "rotation": [0, 90, 0],
        "components": [{"type": "Animator", "controller": "animations/door"}]}]})"));
    // The streamed message is evaluated only on failure, when the list has an entry, so front() is
    // never called on an empty list.
    ASSERT_TRUE(h.issues().empty()) << h.issues().front().to_string();
    Object* door = h.find("Door");
    Animator* anim = door->get_component<Animator>();
    const Quat placed = euler_degrees(0, 90, 0);
    h.run_for(0.5);
    EXPECT_LT(angle_between_rotations(door->local_rotation(), placed), 0.01f);

    anim->set_bool("open", true);
    h.run_for(1.0);
    // The swing is multiplied on the right, so it is relative to the placed rotation: 90 - 95
    // gives a yaw of -5, not -95.
    EXPECT_LT(angle_between_rotations(door->local_rotation(), placed * euler_degrees(0, -95, 0)),
              0.01f);
    anim->set_bool("open", false);
    h.run_for(0.4);
    EXPECT_EQ(anim->current_state_name(), "CloseFromOpen");
    h.run_for(0.6);
    EXPECT_EQ(anim->current_state_name(), "Closed");
    EXPECT_LT(angle_between_rotations(door->local_rotation(), placed), 0.01f);
    anim->set_bool("open1", true);
    h.run_for(1.0);
    EXPECT_LT(angle_between_rotations(door->local_rotation(), placed * euler_degrees(0, 95, 0)),
              0.01f);
}

TEST(ExampleAnimations, TheBatOpensAndClosesItsHitWindowOncePerSwing) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "Bat", "position": [0.3, -0.2, 0.5],
        "components": [{"type": "Animator", "controller": "animations/bat"}, {"type": "AnimProbe"}]}]})"));
    ASSERT_TRUE(h.issues().empty()) << h.issues().front().to_string();
    Animator* anim = h.get<Animator>("Bat");
    AnimProbe* box = h.get<AnimProbe>("Bat");
    h.run_for(0.5);
    anim->set_trigger("attack");
    h.run_for(0.2);
    // 0.2 s into the swing the window must be open; by 0.4 s it must have closed. The counters run
    // on across swings, hence 2 after the second.
    EXPECT_EQ(box->box_on, 1);
    EXPECT_EQ(box->box_off, 0);
    h.run_for(0.2);
    EXPECT_EQ(box->box_off, 1);
    h.run_for(0.5);
    EXPECT_EQ(anim->current_state_name(), "Idle");
    EXPECT_NEAR(glm::length(h.find("Bat")->local_position() - Vec3(0.3f, -0.2f, 0.5f)), 0.0f, 0.01f)
        << "back at the hand's rest place";
    anim->set_trigger("attack");
    h.run_for(1.0);
    EXPECT_EQ(box->box_on, 2);
    EXPECT_EQ(box->box_off, 2);
}

TEST(ExampleAnimations, TheLeverThrowsItsHandleAndClacksAtTheBottom) {
    Harness h;
    // Must be registered before the scene loads, because the AudioSource names it. 4410 mono
    // samples at 44100 Hz last 0.1 s.
    h.world().assets().put("sfx/test_clack",
                           AudioClip::from_samples(44100, 1, std::vector<int16_t>(4410, 1000)));
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "Lever",
        "components": [{"type": "Animator", "controller": "animations/lever"},
                       {"type": "AudioSource", "clip": "sfx/test_clack"}],
        "children": [{"name": "Handle"}]}]})"));
    ASSERT_TRUE(h.issues().empty()) << h.issues().front().to_string();
    h.step();
    h.get<Animator>("Lever")->set_trigger("pull");
    h.run_for(0.3);
    // Silence at 0.3 s and one sound at 0.4 s pin the clack between those times, when the handle
    // has reached 70 degrees.
    EXPECT_TRUE(h.events("sound").empty());
    h.run_for(0.1);
    ASSERT_EQ(h.events("sound").size(), 1u);
    EXPECT_EQ(h.events("sound")[0]->str("clip"), "sfx/test_clack");
    EXPECT_LT(
        angle_between_rotations(h.find("Lever/Handle")->local_rotation(), euler_degrees(70, 0, 0)),
        0.5f);
    h.run_for(1.0);
    EXPECT_EQ(h.get<Animator>("Lever")->current_state_name(), "Up");
    EXPECT_LT(angle_between_rotations(h.find("Lever/Handle")->local_rotation(), Quat(1, 0, 0, 0)),
              0.01f);
}

}  // namespace
}  // namespace ld::test
