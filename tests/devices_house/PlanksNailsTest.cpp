/*
 * Plays the plank and nail devices through small scenes given as JSON text. A test aims the player
 * at an object, puts a tool in the hand and presses a named button, then reads the result from
 * tags, components, visibility, the prompt line and the trace of sounds and device events. Steps
 * and timed runs between press and check matter, because some effects show at the press itself and
 * others only a frame or a set delay later.
 */
#include <gtest/gtest.h>

#include "House.h"
#include "devices/PlankManager.h"
#include "devices/Planks.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

// Timed effects land on whole frames, so the timing checks below allow lateness in units of this
// step.
constexpr double kFrame = Harness::kDefaultDt;

// A crosshair whose prompt line a test can read.
const char* kHud =
    R"({"name": "Hud", "children": [{"name": "Prompt", "components": [{"type": "Text"}]}],
                       "components": [{"type": "Crosshair", "infoText": "Hud/Prompt"}]})";

// Works only in scenes that include kHud, since the path must match the one its crosshair writes
// to.
std::string prompt(House& house) {
    return house.h.get<Text>("Hud/Prompt")->text;
}

TEST(PlankManager, OnlyTheSawShowsTheButtonAndSawsThePlankThrough) {
    House house(R"({"name": "Buttons", "children": [{"name": "PlankM"}]},
        {"name": "Exit", "components": [{"type": "PlankManager", "plank": "Exit/Plank", "breakPlank": "Exit/Sawn", "plankBtn": "Buttons/PlankM"}],
         "children": [)" +
                box("Plank", "[0, 1.3, 1.1]", R"("tag": "plank")", "", "[1.0, 0.15, 0.04]") +
                R"(, {"name": "Sawn"}]})");
    auto* exit = house.h.get<PlankManager>("Exit");
    EXPECT_FALSE(house.shown("Exit/Sawn"));
    house.look_at("Exit/Plank");
    // The plank is already looked at, so the held item is the one thing that varies here.
    for (const char* item : {"", "hammer", "pliers"}) {
        house.hold_item(item);
        house.press("plankM");
        EXPECT_FALSE(house.shown("Buttons/PlankM")) << item;
        EXPECT_FALSE(exit->plankBool) << item;
    }
    house.hold_item("saw");
    house.step();
    // Checked after a full frame with the saw in hand, and before the press that removes the
    // button again.
    EXPECT_TRUE(house.shown("Buttons/PlankM"));
    house.press("plankM");
    EXPECT_TRUE(exit->plankBool);
    EXPECT_FALSE(house.shown("Exit/Plank"));
    EXPECT_TRUE(house.shown("Exit/Sawn"));
    // The saw is still held, so it is the cut itself that takes the button away.
    EXPECT_FALSE(house.shown("Buttons/PlankM"));
    house.step();
    // Comparing the whole list also shows that the refused presses made no sound.
    EXPECT_EQ(house.sounds(), std::vector<std::string>{"sawWood"});
    EXPECT_EQ(house.ray->movingObjName, "saw");
}

TEST(Planks, TheHammerRipsOffOnlyTheBoardLookedAtWhichThenKeepsItsPromptButDoesNothing) {
    // The static ledge at height 0.7 catches a board falling from 1.45, which keeps it where the
    // player can look at it again. The later ray check depends on that.
    House house(std::string(kHud) + "," +
                box("Ledge", "[0, 0.7, 1.0]", R"("static": true)", "", "[2, 0.2, 1]") + "," +
                box("Board1", "[-0.2, 1.45, 0.9]", R"("tag": "planks")", R"({"type": "Planks"})",
                    "[0.3, 0.1, 0.03]") +
                "," +
                box("Board2", "[0.2, 1.45, 0.9]", R"("tag": "planks")", R"({"type": "Planks"})",
                    "[0.3, 0.1, 0.03]"));
    house.look_at("Board1");
    EXPECT_EQ(prompt(house), "Rip the plank");
    house.hold_item("saw");
    house.press("plank");
    // A Rigidbody is the sign of a ripped board: it is absent while the board hangs and added by
    // the rip.
    EXPECT_FALSE(house.h.find("Board1")->get_component<Rigidbody>()) << "only the hammer rips";

    house.hold_item("hammer");
    house.press("plank");
    Object* board = house.h.find("Board1");
    EXPECT_TRUE(house.h.get<Planks>("Board1")->isBreak);
    EXPECT_FALSE(house.h.get<Planks>("Board2")->isBreak) << "each board answers its own name";
    ASSERT_TRUE(board->get_component<Rigidbody>());
    // Continuous detection sweeps the body along its path, which matters for a board only 0.03
    // thick that could otherwise pass through a surface between two physics steps.
    EXPECT_EQ(board->get_component<Rigidbody>()->collision_detection,
              CollisionDetection::Continuous);
    // The tag survives the rip, which is why the fallen board still brings up the prompt below.
    // Nails differ: they are retagged at the press.
    EXPECT_EQ(board->tag(), "planks");

    house.h.run_for(1.5);
    EXPECT_LT(board->position().y, 1.0f) << "it fell onto the ledge";
    house.look_at("Board1");
    // Makes sure the next press is really aimed at the fallen board. Without this, the single
    // sound expected below could come from a press that hit nothing.
    ASSERT_EQ(house.ray->hit.object, board);
    EXPECT_EQ(prompt(house), "Rip the plank");
    house.press("plank");
    house.step();
    // One entry for two hammer presses: the second, on a board already ripped, is silent.
    EXPECT_EQ(house.sounds(), std::vector<std::string>{"woodCreack"});
    EXPECT_EQ(house.ray->movingObjName, "hammer");
}

std::string nail_name(int i) {
    return "Nail" + std::to_string(i);
}

// Four nails around a fan, and a fifth one.
std::string nails() {
    // The manager is given paths to the fan and the button but none to the nails, which stand out
    // in the scene by their tag alone.
    std::string out = std::string(kHud) + R"(, {"name": "Buttons", "children": [{"name": "Screw"}]},
        {"name": "Vent", "components": [{"type": "NailManager", "fan": "Fan", "screwBtn": "Buttons/Screw"}]},
        {"name": "Fan", "position": [0, 1.6, 1.1], "components": [{"type": "Animator", "controller": "animations/devices/fan"}]})";
    // The first four spots lie 0.3 to each side of the fan's centre and 0.3 above or below it; the
    // last is 0.6 to the side. Index 0 becomes Nail1, so index 4 is the extra Nail5.
    const char* spots[] = {"[-0.3, 1.9, 1.0]", "[0.3, 1.9, 1.0]", "[-0.3, 1.3, 1.0]",
                           "[0.3, 1.3, 1.0]", "[0.6, 1.6, 1.0]"};
    for (int i = 0; i < 5; ++i) {
        out += ",";
        out += box(nail_name(i + 1), spots[i], R"("tag": "nail")",
                   R"({"type": "Animator", "controller": "animations/devices/nail"})",
                   "[0.05, 0.05, 0.05]");
    }
    return out;
}

double released_at(House& house, const std::string& path) {
    for (const TraceEvent* e : house.h.events("device"))
        if (e->str("action") == "released" && e->str("part") == path) return e->time;
    // A part that was never released gives a negative delay in the caller, so the lower bound
    // there fails instead of passing by accident.
    return -1.0;
}

TEST(NailManager, EachNailDropsASecondAfterItsPressAndTheFanFallsAfterTheFourth) {
    House house(nails());
    house.look_at("Nail1");
    EXPECT_FALSE(house.shown("Buttons/Screw")) << "no screwdriver";
    house.hold_item("screwdriver");
    house.step();
    EXPECT_TRUE(house.shown("Buttons/Screw"));
    house.look_away();
    EXPECT_TRUE(house.shown("Buttons/Screw")) << "nothing looked at: the button is kept";
    house.press("screw");
    EXPECT_TRUE(house.actions("Vent").empty()) << "but pressing it does nothing";

    std::vector<double> pressed;
    for (int i = 1; i <= 5; ++i) {
        const std::string nail = nail_name(i);
        house.look_at(nail);
        EXPECT_EQ(prompt(house), "Rip the nail");
        house.press("screw");
        // Each nail keeps its own press time, so the delays can be checked singly even where they
        // overlap.
        pressed.push_back(house.now());
        // The tag has changed before another frame runs. From the next frame on, the nail counts
        // as no target, so button and prompt both go.
        EXPECT_EQ(house.h.find(nail)->tag(), "Finish");
        house.step();
        EXPECT_FALSE(house.shown("Buttons/Screw")) << "a turning nail is no nail";
        EXPECT_EQ(prompt(house), "");
        EXPECT_FALSE(house.h.find(nail)->get_component<Rigidbody>()) << "it still turns";
        EXPECT_EQ(house.h.get<Animator>(nail)->current_state_name(), "start");
    }
    house.look_away();
    // Long enough for the last nail's one second, and for the fan, which waits only 0.3 s after an
    // earlier nail.
    house.h.run_for(2.0);

    for (int i = 0; i < 5; ++i) {
        const std::string nail = nail_name(i + 1);
        SCOPED_TRACE(nail);
        const double dropped = released_at(house, nail);
        // A delay ends in the first frame at or after its due time. A press at 5.0 s must release
        // the nail between 6.0 s and one frame later; 1e-6 absorbs rounding.
        EXPECT_GE(dropped - pressed[i], 1.0 - 1e-6);
        EXPECT_LT(dropped - pressed[i], 1.0 + kFrame + 1e-6);
        EXPECT_FALSE(house.h.get<Animator>(nail)->enabled());
    }
    const double fourth = released_at(house, "Nail4");
    const double fan = released_at(house, "Fan");
    // Nails are pressed in order, so Nail4 is the fourth to drop. If it drops at 10.0 s, the fan
    // must follow from 10.3 s on, with two frames of slack.
    EXPECT_GE(fan - fourth, 0.3 - 1e-6);
    EXPECT_LT(fan - fourth, 0.3 + 2 * kFrame + 1e-6);
    EXPECT_FALSE(house.h.get<Animator>("Fan")->enabled());
    const std::vector<std::string> fan_actions = {"loosened", "released"};
    std::vector<std::string> seen;
    for (const TraceEvent* e : house.h.events("device"))
        if (e->str("part") == "Fan") seen.push_back(e->str("action"));
    // The list must match exactly, so a second loosening or release caused by Nail5 would fail
    // here.
    EXPECT_EQ(seen, fan_actions) << "the fifth nail changes nothing further";
    // Five sounds for six presses: the one made while looking away adds none.
    EXPECT_EQ(house.sound_times("screwdriver").size(), 5u);
    EXPECT_EQ(house.ray->movingObjName, "screwdriver");
}

}  // namespace
}  // namespace ld::test
