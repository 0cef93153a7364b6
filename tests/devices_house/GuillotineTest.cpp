/*
 * Plays the guillotine and the watermelon block against simulated time. Pressing the holder's
 * button sends the blade's animator into its state start, and a watermelon on the block is cut
 * when it lies there while the blade is in that state or enters it. The cut watermelon and the
 * blue key appear only some time after that. The tests therefore note the time right after a press
 * and check just before and just after each deadline.
 */
#include <gtest/gtest.h>

#include "House.h"
#include "devices/GuillotineWaterMelonManager.h"
#include "platform/anim/Animator.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

// Time advances in whole frames, so something due after 0.8 s may come up to one frame late; the
// upper bounds allow for that.
constexpr double kFrame = Harness::kDefaultDt;

// The blue key starts inactive so that the cut has something to reveal. The block refers to
// children that this text doesn't hold yet; scene() adds them.
const std::string kGuillotine =
    R"({"name": "Buttons", "children": [{"name": "Holder"}, {"name": "PutWater"}]},
    {"name": "Guillotine", "position": [0, 0, 1.2], "components": [
        {"type": "Animator", "controller": "animations/devices/guillotine"},
        {"type": "Guillotine", "holderBtn": "Buttons/Holder"}],
     "children": [{"name": "Blade", "position": [0, 2.0, 0]},)" +
    box("Handle", "[0.5, 1.4, 0]", R"("tag": "holder")", "", "[0.1, 0.3, 0.1]") + R"(]},)" +
    box("Block", "[-0.4, 1.0, 1.0]", R"("tag": "watermelonmanager")",
        R"({"type": "GuillotineWaterMelonManager", "watermelon": "Block/Whole", "watermelonHalf": "Block/Half",
                                        "bluekey": "BlueKey", "anim": "Guillotine", "putWaterBtn": "Buttons/PutWater"})") +
    R"(, {"name": "BlueKey", "active": false})";

// Adds the children of the block: the whole and the cut watermelon.
std::string scene() {
    std::string s = kGuillotine;
    const std::string block = "\"name\": \"Block\"";
    // The new member goes in right behind the name, which is why it starts with a comma. The
    // search needs box() to write the name with exactly this spacing; references such as
    // "Block/Whole" don't match it.
    s.insert(s.find(block) + block.size(),
             R"(, "children": [{"name": "Whole"}, {"name": "Half"}])");
    return s;
}

TEST(Guillotine, TheHolderRestsTwoPointThreeSecondsAfterEachDrop) {
    House house(scene());
    Animator* blade = house.h.get<Animator>("Guillotine");
    house.look_at("Guillotine/Handle");
    EXPECT_TRUE(house.shown("Buttons/Holder"));
    house.press("holderb");
    const double first = house.now();
    EXPECT_EQ(blade->current_state_name(), "start");
    // At 2.25 s the blade is already back in idle but the holder rests until 2.3 s, so the press
    // that follows is refused by the rest alone and not by the animation.
    house.run_until(first + 2.25);
    EXPECT_EQ(blade->current_state_name(), "idle");
    house.press("holderb");
    EXPECT_TRUE(house.shown("Buttons/Holder")) << "shown while resting";
    EXPECT_EQ(blade->current_state_name(), "idle") << "resting: the press does nothing";
    house.run_until(first + 2.3 + kFrame);
    house.press("holderb");
    const double second = house.now();
    EXPECT_EQ(blade->current_state_name(), "start");
    house.h.run_for(1.0);
    const std::vector<double> clicks = house.sound_times("gearClick");
    const std::vector<double> blades = house.sound_times("guillotine");
    // Three presses but two sounds of each kind: the one made during the rest was silent too.
    ASSERT_EQ(clicks.size(), 2u);
    ASSERT_EQ(blades.size(), 2u);
    EXPECT_NEAR(clicks[0] - first, kFrame, 1e-6);
    EXPECT_GE(blades[0] - first, 0.8 - 1e-6);
    EXPECT_LT(blades[0] - first, 0.8 + kFrame + 1e-6);
    EXPECT_GE(blades[1] - second, 0.8 - 1e-6);
}

TEST(GuillotineWaterMelonManager, ALaidWatermelonIsCutWhenTheBladeIsOrNextEntersStart) {
    for (const bool blade_first : {false, true}) {
        SCOPED_TRACE(blade_first ? "the blade already falling" : "the blade dropped after");
        House house(scene());
        auto* place = house.h.get<GuillotineWaterMelonManager>("Block");
        if (blade_first) {
            // A drop with nothing laid cuts nothing.
            house.look_at("Guillotine/Handle");
            house.press("holderb");
            // Longer than the 2.3 s rest, so the next press of the holder counts.
            house.h.run_for(2.5);
            EXPECT_FALSE(house.shown("Block/Half"));
        }
        house.look_at("Block");
        EXPECT_FALSE(house.shown("Buttons/PutWater")) << "nothing to lay";
        house.hold_item("watermelon");
        house.step();
        ASSERT_TRUE(house.shown("Buttons/PutWater"));
        if (blade_first) {
            house.look_at("Guillotine/Handle");
            house.press("holderb");
            house.look_at("Block");
            // Laying the watermelon proves the first order only if the blade is still in start
            // after the player has turned back to the block.
            ASSERT_EQ(house.h.get<Animator>("Guillotine")->current_state_name(), "start");
        }
        house.press("putwater");
        const double laid = house.now();
        EXPECT_TRUE(house.shown("Block/Whole"));
        EXPECT_FALSE(house.shown("Buttons/PutWater"));
        EXPECT_EQ(house.ray->movingObjName, "");
        // Holds the moment blade and watermelon met, in either order: the laying itself if the
        // blade was already falling, otherwise the frame after the drop. The reveal below is timed
        // from it.
        double cut = -1.0;
        if (blade_first) {
            EXPECT_FALSE(place->watermelonBool) << "cut in the frame it was laid";
            cut = laid;
        } else {
            EXPECT_TRUE(place->watermelonBool);
            // Longer than the blade's whole cycle, so a cut that ran on a timer from the laying
            // would show up here.
            house.h.run_for(3.0);
            EXPECT_TRUE(place->watermelonBool) << "waits for the blade";
            EXPECT_FALSE(house.shown("Block/Half"));
            house.look_at("Guillotine/Handle");
            house.press("holderb");
            house.step();
            EXPECT_FALSE(place->watermelonBool);
            cut = house.now();
        }
        // Nothing has changed 0.85 s after the cut, and 0.1 s later the halves and the key are
        // there and the whole one is gone.
        house.run_until(cut + 0.85);
        EXPECT_FALSE(house.shown("Block/Half"));
        EXPECT_FALSE(house.shown("BlueKey"));
        house.h.run_for(0.1);
        EXPECT_TRUE(house.shown("Block/Half"));
        EXPECT_FALSE(house.shown("Block/Whole"));
        EXPECT_TRUE(house.shown("BlueKey"));
    }
}

TEST(GuillotineWaterMelonManager,
     DroppingTheWatermelonWhileLookingLeavesTheButtonUpAndPressingDoesNothing) {
    House house(scene());
    house.hold_item("watermelon");
    house.look_at("Block");
    ASSERT_TRUE(house.shown("Buttons/PutWater"));
    // The hand is emptied while the look stays on the block. The button outlasts that and goes
    // only when the player looks away, so the press has to cope with an empty hand.
    house.hold_item("");
    house.step();
    EXPECT_TRUE(house.shown("Buttons/PutWater"));
    house.press("putwater");
    EXPECT_FALSE(house.shown("Block/Whole"));
    EXPECT_FALSE(house.h.get<GuillotineWaterMelonManager>("Block")->watermelonBool);
    house.look_away();
    EXPECT_FALSE(house.shown("Buttons/PutWater"));
}

}  // namespace
}  // namespace ld::test
