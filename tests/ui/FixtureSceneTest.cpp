#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/anim/Animator.h"

namespace ld::test {
namespace {

// The interface fixture room: a tap on the Door button swings the door, the radio on the right is
// heard from its place and turns for ever.
TEST(FixtureScene, TheDoorButtonSwingsTheDoorAndTheRadioPlaysFromItsPlace) {
    Ui ui;
    ASSERT_TRUE(ui.h.load_scene("ui_test"));
    ui.frame(2);
    const TraceEvent* radio = nullptr;
    for (const TraceEvent* e : ui.h.events("sound"))
        if (e->str("clip") == "sfx/radioLoop") radio = e;
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->str("source"), "Radio");

    auto* door = ui.h.get<Animator>("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->get_bool("open"));
    ui.tap(ui.centre("Controls/DoorButton"));
    ui.frame(2);  // the finger lands, then lifts: a click
    EXPECT_TRUE(door->get_bool("open"));
    const Quat closed = ui.object("Door").local_rotation();
    ui.frame(60);
    EXPECT_EQ(door->current_state_name(), "Open");
    EXPECT_GT(angle_between(closed * kForward, ui.object("Door").local_rotation() * kForward), 45.0f);

    const Vec3 facing = ui.object("Radio").forward();
    ui.frame(60);  // a quarter of a turn a second
    EXPECT_NEAR(angle_between(facing, ui.object("Radio").forward()), 90.0f, 5.0f);
}

}  // namespace
}  // namespace ld::test
