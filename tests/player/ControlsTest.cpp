#include <gtest/gtest.h>

#include "platform/input/DesktopInput.h"
#include "platform/input/DeviceInput.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Interface.h"
#include "player/PlayerScene.h"

namespace ld::test {
namespace {

// The player's own controls as a phone or a desktop works them: fingers on the stick and the
// buttons, keys on the keyboard.
constexpr const char* kItemAhead =
    R"({"name": "Note", "layer": "Item", "position": [0, 1.2, 1.2], "components": [
        {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "Obj", "objName": "paper"}]})";

struct Controls : PlayerScene {
    Controls() : PlayerScene(kItemAhead) {
        h.world().service<Screen>().set_size(800, 500);
        aim(Vec3(0.0f, 1.2f, 1.2f));
        h.step(2);
    }
    DeviceInput& devices() { return h.world().service<DeviceInput>(); }
    Vec2 centre(std::string_view button) {
        auto r = h.world().service<Interface>().rect_of(*this->button(button));
        EXPECT_TRUE(r.has_value()) << button;
        return r ? r->center() : Vec2(0.0f);
    }
};

TEST(Controls, ATapOnTheTakeButtonTakesAndTheStickWalks) {
    Controls s;
    ASSERT_TRUE(s.shown("Take"));
    const Vec2 take = s.centre("Take");
    s.devices().finger_down(1, 1, take);
    s.h.step();
    s.devices().finger_up(1, 1, take);
    s.h.step();
    EXPECT_EQ(s.ray->movingObjName, "paper");

    // The thumb lands in the stick's corner and pushes up.
    const Vec3 from = s.player->position();
    s.devices().finger_down(1, 2, Vec2(150.0f, 120.0f));
    s.h.step();
    s.devices().finger_move(1, 2, Vec2(150.0f, 260.0f));
    s.h.run_for(1.0);
    EXPECT_NEAR(glm::length(Vec2(s.player->position().x - from.x, s.player->position().z - from.z)),
                s.fpc->m_WalkSpeed, 0.2f);
}

TEST(Controls, TheKeyboardTakesWalksAndCrouches) {
    Controls s;
    s.devices().key("E", true);
    s.h.step();
    s.devices().key("E", false);
    s.h.step();
    EXPECT_EQ(s.ray->movingObjName, "paper");

    const Vec3 from = s.player->position();
    s.devices().key("W", true);
    s.h.run_for(1.0);
    s.devices().key("W", false);
    EXPECT_GT(glm::length(s.player->position() - from), 1.5f);

    s.devices().key("C", true);
    s.h.step();
    s.devices().key("C", false);
    s.h.step();
    EXPECT_TRUE(s.ray->crouch);
}

TEST(Controls, DraggingWithTheRightMouseButtonTurnsTheView) {
    Controls s;
    const Vec3 facing = s.player->forward();
    const Vec2 at(400.0f, 250.0f);
    s.devices().mouse_button(3, true, at);
    for (int i = 0; i < 20; ++i) {
        s.devices().mouse_move(at + Vec2(10.0f * static_cast<float>(i + 1), 0.0f),
                               Vec2(10.0f, 0.0f));
        s.h.step();
    }
    s.devices().mouse_button(3, false, at);
    const float turned = angle_between(facing, s.player->forward());
    EXPECT_GT(turned, 2.0f);
    EXPECT_GT(glm::cross(facing, s.player->forward()).y, 0.0f);  // dragged right: turned right
}

// On a desktop the keyboard is at hand from the start: every button the player sees carries the
// key that presses it from the very first frame, the device buttons F among them, and the
// sensitivity slider says what it sets.
TEST(Controls, OnADesktopEveryShownButtonShowsItsKeyFromTheFirstFrame) {
    Harness h;
    h.world().service<Screen>().set_size(800, 500);
    start_platform_input(h.world());
    ASSERT_TRUE(h.load_scene_text(player_scene(R"({"name": "Gate", "tag": "gardenDoor", "position": [0, 1.65, 1.0],
        "components": [{"type": "BoxCollider", "size": [1, 1, 0.1]}, {"type": "GardenDoor",
         "gardenDoor": "/Player/Controls/Buttons/GardenDoor"}]})"),
                                  "desktop.json"));
    h.step();
    const Interface& ui = h.world().service<Interface>();
    int shown = 0;
    for (const Button* b : h.find("Player/Controls")->get_components_in_children<Button>()) {
        EXPECT_NE(ui.key_label(*b), "") << b->object().path();
        ++shown;
    }
    EXPECT_GE(shown, 2) << "jump and crouch at least";
    const Button* gate = h.get<Button>("Player/Controls/Buttons/GardenDoor");
    ASSERT_TRUE(gate && gate->object().active_in_scene()) << "the garden door's own button";
    EXPECT_EQ(ui.key_label(*gate), "F");
    const Text* label = h.get<Text>("Player/Pause/Panel/Box/SensitivityLabel");
    ASSERT_NE(label, nullptr) << "the look speed is set in the pause panel";
    EXPECT_EQ(label->text, "Look speed");
}

}  // namespace
}  // namespace ld::test
