/*
 * Plays the game with a simulated pad and reads back what the player, the key states and the
 * button labels do. Input goes in through DeviceInput, and the harness then steps frames so that
 * the game takes it up before the result is read. Turns are compared between separate scenes, so
 * one player's facing or settings cannot carry over into another's.
 */
#include <gtest/gtest.h>

#include "Touch.h"
#include "flow/Settings.h"
#include "platform/input/DeviceInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Interface.h"
#include "player/PlayerScene.h"

namespace ld::test {
namespace {

constexpr int kPad = 3;

// The turn a stick held right gives over half a second.
float pad_turn(PlayerScene& s, DeviceInput::Stick stick) {
    DeviceInput& in = s.h.world().service<DeviceInput>();
    const Vec3 facing = s.player->forward();
    in.pad_axis(kPad, stick, false, 1.0f);
    s.h.run_for(0.5);
    // The stick is centred and one more frame run before the second reading, so the turn is over
    // when it is measured. An angle between two directions tops out at half a turn, so a much
    // longer push could read as a smaller one.
    in.pad_axis(kPad, stick, false, 0.0f);
    s.h.step();
    return angle_between(facing, s.player->forward());
}

TEST(Controller, TurnsAtTheLookSpeedAndWithTheLeftHandItsSticksSwap) {
    PlayerScene slow, fast;
    fast.h.world().service<Settings>().set(Settings::Id::LookSpeed, 2.0f);
    const float one = pad_turn(slow, DeviceInput::Stick::Right);
    EXPECT_GT(one, 10.0f);
    EXPECT_NEAR(pad_turn(fast, DeviceInput::Stick::Right), 2.0f * one, 2.0f);

    PlayerScene left;
    left.h.world().service<Settings>().set(Settings::Id::LeftHanded, 1.0f);
    EXPECT_NEAR(pad_turn(left, DeviceInput::Stick::Left), one, 1.0f) << "the left stick looks";
    DeviceInput& in = left.h.world().service<DeviceInput>();
    const Vec3 from = left.player->position();
    in.pad_axis(kPad, DeviceInput::Stick::Right, true, 1.0f);
    left.h.run_for(1.0);
    EXPECT_GT(glm::distance(from, left.player->position()), 1.5f) << "and the right one walks";
}

// Running has a control of its own on the pad, the left trigger, with a little give so a trigger
// resting half way does not flicker; the stick that walks clicks to run too.
TEST(Controller, TheLeftTriggerRunsAndTheWalkingStickClicksToRun) {
    PlayerScene s;
    DeviceInput& in = s.h.world().service<DeviceInput>();
    auto running = [&] {
        s.h.step();
        return s.h.world().input().keys().button("LeftShift");
    };
    // The same 0.4 gives both answers: from rest it does not start a run, and after 0.8 it does
    // not end one. A run therefore starts somewhere above 0.4 and ends somewhere below it, and the
    // order of these four pulls matters.
    in.pad_trigger(kPad, 0.4f);
    EXPECT_FALSE(running());
    in.pad_trigger(kPad, 0.8f);
    EXPECT_TRUE(running());
    in.pad_trigger(kPad, 0.4f);
    EXPECT_TRUE(running()) << "eased off a little: still running";
    in.pad_trigger(kPad, 0.1f);
    EXPECT_FALSE(running());
    // The run has ended by now, so from here on it can only come from a stick click.
    s.h.world().service<Settings>().set(Settings::Id::LeftHanded, 1.0f);
    in.pad_button(kPad, "LeftStick", true);
    EXPECT_FALSE(running()) << "left-handed, the left stick looks";
    in.pad_button(kPad, "LeftStick", false);
    in.pad_button(kPad, "RightStick", true);
    EXPECT_TRUE(running());
    in.pad_button(kPad, "RightStick", false);
    EXPECT_FALSE(running());
}

TEST(Controller, TheDeadZoneSettingIsTheSticks) {
    PlayerScene s;
    s.h.world().service<Settings>().set(Settings::Id::PadDeadZone, 0.3f);
    DeviceInput& in = s.h.world().service<DeviceInput>();
    in.pad_axis(kPad, DeviceInput::Stick::Left, true, 0.25f);
    s.h.step();
    EXPECT_EQ(s.h.world().input().controls().axis("Vertical"), 0.0f);
    // Past the dead zone the remaining travel is stretched over the full range: (0.65 - 0.3) / (1
    // - 0.3) = 0.5. The 0.25 before it lies inside 0.3 and must give exactly zero.
    in.pad_axis(kPad, DeviceInput::Stick::Left, true, 0.65f);
    s.h.step();
    EXPECT_NEAR(s.h.world().input().controls().axis("Vertical"), 0.5f, 1e-4f);
}

// The buttons name what presses them on the device used last: the pad's buttons after the pad,
// the keys after a key or the mouse, nothing after a finger.
TEST(Controller, ButtonLabelsFollowTheLastDeviceUsed) {
    PlayerScene s;
    Touch t(s.h);
    DeviceInput& in = s.h.world().service<DeviceInput>();
    const Interface& ui = s.h.world().service<Interface>();
    const Button& jump = *s.h.get<Button>("Player/Controls/Buttons/Jump");
    const Button& crouch = *s.h.get<Button>("Player/Controls/Buttons/Crouch");
    const Button& gate = *s.h.get<Button>("Player/Controls/Buttons/GardenDoor");
    auto labels = [&] {
        s.h.step();
        // Three labels are joined by two spaces, so when none is shown the result is just those
        // two spaces.
        return std::string(ui.key_label(jump)) + " " + std::string(ui.key_label(crouch)) + " " +
               std::string(ui.key_label(gate));
    };
    EXPECT_EQ(labels(), "  ") << "a phone shows none";
    in.pad_button(kPad, "B", true);
    in.pad_button(kPad, "B", false);
    EXPECT_EQ(labels(), "A B Y");
    in.key("W", true);
    in.key("W", false);
    EXPECT_EQ(labels(), "Space C F");
    in.pad_axis(kPad, DeviceInput::Stick::Right, false, 0.9f);
    EXPECT_EQ(labels(), "A B Y") << "a stick pushed is the pad in use";
    in.pad_axis(kPad, DeviceInput::Stick::Right, false, 0.0f);
    t.tap(Vec2(400.0f, 300.0f));
    EXPECT_EQ(labels(), "  ");
}

}  // namespace
}  // namespace ld::test
