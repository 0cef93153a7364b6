/*
 * Checks the crosshair sprite and the prompt text for whatever the player looks at. One target
 * carries all the components that the prompt rows read, so a case only has to change its tag, some
 * flags or the held item. Each case resets the room, applies its own setup and then steps, in that
 * order, because the reset would undo the setup and the prompt is worked out in the step. The
 * later tests cover tags that leave the last frame's prompt standing, and targets beyond reach.
 */
#include <gtest/gtest.h>

#include <functional>

#include "House.h"
#include "devices/Drawer.h"
#include "devices/GuillotineWaterMelonManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Crosshair.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

// The traps come with the hunter's part of the house; until they do, a stand-in of the same
// registered name carries the one flag the prompt reads.
struct TrapStandIn : Component {
    bool playerisTrap = false;
};

// Finds the component and its flag by their registered names rather than by C++ type, so it works
// with whichever type is registered as Trap. The write goes through an untyped address, which is
// right only while the field is a bool.
void set_trapped(Object& o, bool trapped) {
    for (const auto& c : o.components())
        if (c->type_name() == "Trap") {
            const FieldInfo* f = c->type_info()->find_field("playerisTrap");
            // Leaves the function when the field is missing, before the null pointer would be used
            // on the next line.
            ASSERT_TRUE(f) << "Trap registers its field \"playerisTrap\"";
            *static_cast<bool*>(f->address(c.get())) = trapped;
            return;
        }
    FAIL() << "no Trap on " << o.path();
}

// One object looked at carries everything a prompt row reads; each case gives it a tag.
const char* kRoom = R"(
    {"name": "Hud", "children": [
        {"name": "Cross", "components": [{"type": "Image", "sprite": "sprites/crosshair"}]},
        {"name": "Prompt", "components": [{"type": "Text", "text": "authored"}]}],
     "components": [{"type": "Crosshair", "crosshair": "Hud/Cross", "bigCross": "sprites/crosshair_big",
                     "normalCross": "sprites/crosshair", "bigCaseDoor": "BigCaseDoor", "infoText": "Hud/Prompt"}]},
    {"name": "BigCaseDoor", "components": [{"type": "Animator", "controller": "animations/devices/big_case_door"}]},
    {"name": "Target", "position": [0, 1.6, 1.2], "components": [
        {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]},
        {"type": "Obj", "objName": "hammer", "coolName": "Rusty Hammer"},
        {"type": "Animator", "controller": "animations/door"},
        {"type": "Drawer", "locked": true},
        {"type": "CaseSafe", "anim": "Target"},
        {"type": "GardenDoor", "doorAnim": "Target"},
        {"type": "GuillotineWaterMelonManager"},
        {"type": "Trap"}]})";

struct PromptRoom : House {
    // The room's text names a Trap component, so that type must be registered before the base
    // class loads it. The comma operator runs ensure_trap() first and then passes kRoom on; the
    // constructor's body would be too late, as bases are built before it.
    PromptRoom() : House((ensure_trap(), kRoom)) {}

    static void ensure_trap() {
        // The registry is shared by the whole process, so the second room finds the type already
        // there. A Trap registered elsewhere is kept as well.
        if (!Registry::instance().find("Trap"))
            register_component<TrapStandIn>(
                "Trap", +[](ClassBuilder<TrapStandIn>& c) {
                    c.field("playerisTrap", &TrapStandIn::playerisTrap, "The player is caught");
                });
    }

    Object& target() { return *h.find("Target"); }
    Crosshair& crosshair() { return *h.get<Crosshair>("Hud"); }
    Animator& anim() { return *h.get<Animator>("Target"); }
    bool big() { return h.get<Image>("Hud/Cross")->sprite == crosshair().bigCross; }
    std::string text() { return h.get<Text>("Hud/Prompt")->text; }

    // Puts the target and the player back as they were, then gives the target `tag`.
    void reset(const char* tag) {
        target().set_tag(tag);
        // The rows share one room, so each state that a setup switches on has to be switched off
        // here. A new setup that touches anything else needs its own line, or its change leaks
        // into the rows after it.
        anim().set_bool("open", false);
        anim().set_bool("open1", false);
        h.get<Animator>("BigCaseDoor")->set_bool("open", false);
        target().get_component<Drawer>()->open = false;
        target().get_component<GuillotineWaterMelonManager>()->watermelonBool = false;
        set_trapped(target(), false);
        ray->hide = false;
        hold_item("");
        crosshair().craft = false;
    }
};

// `row` is the number that the crosshair reports through shown(). Several entries may share it,
// such as the open and the closed drawer in row 20.
struct Row {
    int row;
    const char* tag;
    bool big;
    const char* text;
    // Stays empty when the tag alone decides the prompt. The loop tests it first, since calling an
    // empty std::function throws.
    std::function<void(PromptRoom&)> setup = nullptr;
};

// Some entries meet two conditions at once to pin down which row wins, and it is the lower number.
// With craft on, the mask moves from row 29 to 28, while the plank stays at 11 and the well with
// the lever at 27.
TEST(Crosshair, EachRowOfThePromptTableInItsOrder) {
    // Makes a setup that turns on one flag of the target's animator. The inner lambda copies the
    // pointer, and the string literals it points to outlive the table.
    auto open = [](const char* p) { return [p](PromptRoom& r) { r.anim().set_bool(p, true); }; };
    // The casedoor entries show that its text follows the BigCaseDoor animator: with only the
    // target's own flag set it still reads "open". Tags are case-sensitive, so "Door" is row 30
    // and "door" falls through to 32. An unsprung trap does match row 24, yet shows as little as
    // no match at all.
    const Row rows[] = {
        {1, "BigCross", true, "Rusty Hammer"},
        {2, "holder", true, "Guillotine"},
        {3, "entrance", true, "Remove the lock"},
        {4, "pickup", true, "Pick-Up"},
        {5, "piano", true, "Piano"},
        {6, "942lock", true, "Open the lock"},
        {7, "manivela", true, "Lever"},
        {8, "maniPadLock", true, "Open the lock"},
        {9, "gearTable", true, "Put the gear"},
        {10, "cutable1", true, "Cut the cable"},
        {10, "cutable2", true, "Cut the cable"},
        {11, "plank", true, "Cut the plank"},
        {12, "valve", true, " open the valve"},
        {13, "pumpable", true, "Pump!"},
        {14, "planks", true, "Rip the plank"},
        {15, "nail", true, "Rip the nail"},
        {16, "bluepadlock", true, "Open the lock"},
        {17, "watermelonmanager", true, "Put on the Watermelon"},
        {18, "tv", true, "Put on the tape"},
        {19, "tvon", true, "Open Tv"},
        {20, "drawer", true, "open"},
        {20, "drawer", true, "Close",
         [](PromptRoom& r) { r.target().get_component<Drawer>()->open = true; }},
        {21, "cabinet", true, "open"},
        {21, "cabinet", true, "Close", open("open")},
        {22, "case", true, "open"},
        {22, "case", true, "Close", open("open")},
        {23, "gardenDoor", true, "open"},
        {23, "gardenDoor", true, "Close", open("open")},
        {24, "trap", false, ""},
        {24, "trap", true, "Escape", [](PromptRoom& r) { set_trapped(r.target(), true); }},
        {25, "casedoor", true, "open", open("open")},
        {25, "casedoor", true, "Close",
         [](PromptRoom& r) { r.h.get<Animator>("BigCaseDoor")->set_bool("open", true); }},
        {26, "carparts", true, "open"},
        {26, "lever", true, "Close", open("open")},
        {27, "well", true, "Fit the lever", [](PromptRoom& r) { r.hold_item("lever"); }},
        {28, "Untagged", true, "Craft", [](PromptRoom& r) { r.crosshair().craft = true; }},
        {28, "mask", true, "Craft", [](PromptRoom& r) { r.crosshair().craft = true; }},
        {11, "plank", true, "Cut the plank", [](PromptRoom& r) { r.crosshair().craft = true; }},
        {27, "well", true, "Fit the lever",
         [](PromptRoom& r) {
             r.crosshair().craft = true;
             r.hold_item("lever");
         }},
        {29, "mask", true, "Mask"},
        {30, "Door", true, "Open"},
        {30, "Door", true, "Close", open("open")},
        {30, "Door", true, "Close", open("open1")},
        {31, "hide", true, "Hide"},
        {31, "hide", true, "Get Out", [](PromptRoom& r) { r.ray->hide = true; }},
        {32, "Untagged", false, ""},
        {32, "door", false, ""},
        {32, "Finish", false, ""},
    };
    PromptRoom room;
    room.look_at("Target");
    for (const Row& row : rows) {
        room.reset(row.tag);
        if (row.setup) row.setup(room);
        room.step();
        SCOPED_TRACE(testing::Message() << "row " << row.row << " tag \"" << row.tag << "\"");
        EXPECT_EQ(room.crosshair().shown().row, row.row);
        EXPECT_EQ(room.big(), row.big);
        EXPECT_EQ(room.text(), row.text);
    }
}

// Each case shows one prompt, then switches to a tag whose row changes nothing, and expects the
// sprite and text of the first. After "piano" the well still reads "Piano"; after "Untagged" it
// stays blank.
TEST(Crosshair, TheWellWithoutTheCrankAndTheLaidWatermelonKeepThePreviousFrame) {
    PromptRoom room;
    room.look_at("Target");
    auto laid = [](PromptRoom& r) {
        r.target().get_component<GuillotineWaterMelonManager>()->watermelonBool = true;
    };
    // Any item but the lever would do; the entry with no setup covers the empty hand.
    auto no_crank = [](PromptRoom& r) { r.hold_item("saw"); };
    const struct {
        const char* before;
        const char* tag;
        std::function<void(PromptRoom&)> setup;
        bool big;
        const char* text;
    } cases[] = {
        {"piano", "well", no_crank, true, "Piano"},
        {"Untagged", "well", no_crank, false, ""},
        {"Untagged", "well", nullptr, false, ""},
        {"tv", "watermelonmanager", laid, true, "Put on the tape"},
        {"Untagged", "watermelonmanager", laid, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.tag);
        room.reset(c.before);
        room.step();
        // No step may come between this reset and the setup, or a frame with the new tag but
        // without its state could replace the prompt to be kept.
        room.reset(c.tag);
        if (c.setup) c.setup(room);
        // Three frames show that the old prompt stays and doesn't just lag by one.
        room.step(3);
        EXPECT_EQ(room.big(), c.big);
        EXPECT_EQ(room.text(), c.text);
    }
}

TEST(Crosshair, NothingWithinReachShowsTheNormalCrosshairAndNoText) {
    PromptRoom room;
    EXPECT_EQ(room.text(), "") << "the authored text is cleared at start";
    room.look_at("Target");
    room.reset("piano");
    room.step();
    // Without a prompt on show first, the checks after looking away would prove nothing.
    ASSERT_TRUE(room.big());
    room.look_away();
    EXPECT_FALSE(room.big());
    EXPECT_EQ(room.text(), "");
    // Out of the look ray's 1.8 m the target is nothing either.
    room.target().set_position({0.0f, 1.6f, 2.0f});
    room.look_at("Target");
    EXPECT_FALSE(room.big());
    EXPECT_EQ(room.text(), "");
    // The box is 0.3 m deep, so its near face lies 0.15 m before its centre: at z = 2.0 the face
    // is at 1.85, at 1.7 it is at 1.55. The two places lie on either side of the 1.8 m reach.
    room.target().set_position({0.0f, 1.6f, 1.7f});
    room.look_at("Target");
    EXPECT_EQ(room.text(), "Piano");
}

}  // namespace
}  // namespace ld::test
