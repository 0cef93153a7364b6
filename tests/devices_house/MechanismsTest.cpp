/*
 * Checks devices that change over several presses, holds or frames: cables, gears, a valve,
 * levers, a well, a pump and a crafting blueprint. Each scene is JSON text, and a test builds its
 * own House from it, so no state passes from one to the next. Devices that use up an item must
 * leave the hand empty, so the tests fill it again before the next part. What a device did is read
 * from its flags, its animators, the objects it shows or hides, and the "device" and "sound"
 * events of the trace.
 */
#include <gtest/gtest.h>

#include "House.h"
#include "devices/CableManager.h"
#include "devices/Pumpable.h"
#include "devices/ValveManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "player/Crosshair.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

std::string buttons(std::initializer_list<const char*> names) {
    std::string children;
    // The separator goes in front of every name but the first, so an empty list still gives a
    // valid empty array.
    for (const char* n : names)
        children += std::string(children.empty() ? "" : ", ") + "{\"name\": \"" + n + "\"}";
    return R"({"name": "Buttons", "children": [)" + children + "]}";
}

TEST(CableManager, EachCableIsCutWithThePliersAndItsButtonOutlivesALookIntoNothing) {
    House house(buttons({"Cable1", "Cable2"}) + R"(,
        {"name": "Cables", "components": [{"type": "CableManager", "cableBtn1": "Buttons/Cable1", "cableBtn2": "Buttons/Cable2",
            "cutable1": "Cables/Cut1", "cutable2": "Cables/Cut2", "white1": "Cables/White1", "white2": "Cables/White2",
            "green1": "Cables/Green1", "green2": "Cables/Green2"}],
         "children": [)" +
                box("Cut1", "[-0.3, 1.5, 1.2]", R"("tag": "cutable1")") + "," +
                box("Cut2", "[0.3, 1.5, 1.2]", R"("tag": "cutable2")") + R"(,
            {"name": "White1", "active": false}, {"name": "White2"}, {"name": "Green1"}, {"name": "Green2"}]},)" +
                box("Wall", "[1.2, 1.5, 1.0]"));
    auto* cables = house.h.get<CableManager>("Cables");
    // White1 is inactive and Green2 active in the JSON, the opposite of what is expected here, so
    // the manager must set the starting state itself.
    EXPECT_TRUE(house.shown("Cables/White1"));
    EXPECT_FALSE(house.shown("Cables/Green2"));

    house.look_at("Cables/Cut1");
    EXPECT_FALSE(house.shown("Buttons/Cable1")) << "no pliers";
    house.hold_item("pliers");
    house.step();
    EXPECT_TRUE(house.shown("Buttons/Cable1"));
    EXPECT_FALSE(house.shown("Buttons/Cable2"));

    // Empty sky and another collider are different cases: with nothing hit the button stays, while
    // the wall hides it. A button left up is still dead, because the press needs the cable in
    // view.
    house.look_away();
    EXPECT_TRUE(house.shown("Buttons/Cable1")) << "nothing looked at: the button is kept";
    house.press("cable1");
    EXPECT_FALSE(cables->cable1) << "but pressing it does nothing";
    house.look_at("Wall");
    EXPECT_FALSE(house.shown("Buttons/Cable1")) << "another object hides it";

    // The pliers are still held and cable 2 is in view, so the cable 1 press can fail only for
    // being the wrong button.
    house.look_at("Cables/Cut2");
    house.press("cable1");
    EXPECT_FALSE(cables->cable1) << "each cable answers its own button";
    house.press("cable2");
    EXPECT_TRUE(cables->cable2);
    EXPECT_FALSE(house.shown("Cables/Cut2"));
    EXPECT_FALSE(house.shown("Cables/White2"));
    EXPECT_TRUE(house.shown("Cables/Green2"));
    EXPECT_TRUE(house.shown("Cables/White1")) << "cable 1 untouched";
    EXPECT_EQ(house.ray->movingObjName, "pliers");

    house.look_at("Cables/Cut1");
    house.press("cable1");
    house.step();
    EXPECT_TRUE(cables->cable1);
    EXPECT_EQ(house.sounds(), (std::vector<std::string>{"cut", "cut"}));
}

// Built during static initialization; box() lives in another translation unit but uses no globals
// there, so the initialization order does not matter. The collider sits on the child Top, so the
// test looks at Table/Top and not at Table.
const std::string kGearTable = buttons({"GearTake"}) + R"(,
    {"name": "Table", "components": [{"type": "GearManager", "blue": "Table/Blue", "red": "Table/Red", "yellow": "Table/Yellow",
        "anim": "Table/Box", "gearTakeBtn": "Buttons/GearTake"}],
     "children": [)" + box("Top", "[0, 1.2, 1.0]", R"("tag": "gearTable")", "", "[0.8, 0.1, 0.5]") +
                               R"(,
        {"name": "Blue"}, {"name": "Red"}, {"name": "Yellow"},
        {"name": "Box", "components": [{"type": "Animator", "controller": "animations/devices/gear_box"}],
         "children": [{"name": "Lid"}]}]})";

TEST(GearManager, TheGearsGoOnInAnyOrderAndTheThirdOpensTheBoxInItsOwnFrame) {
    // Three of the six orders are enough for each gear to be placed first, second and third once.
    const std::vector<std::vector<std::string>> orders = {{"gearblue", "gearyellow", "gearred"},
                                                          {"gearred", "gearblue", "gearyellow"},
                                                          {"gearyellow", "gearred", "gearblue"}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order[0] + ", " + order[1] + ", " + order[2]);
        House house(kGearTable);
        // This local hides the helper box() for the rest of the loop body, so the scene has to be
        // built outside it.
        Animator* box = house.h.get<Animator>("Table/Box");
        house.look_at("Table/Top");
        EXPECT_TRUE(house.shown("Buttons/GearTake")) << "shown whatever is held";
        house.hold_item("saw");
        house.press("gearTake");
        EXPECT_EQ(house.ray->movingObjName, "saw") << "another item changes nothing";

        for (size_t i = 0; i < order.size(); ++i) {
            // Checked before each placement, so the box must still be closed after none, one and
            // two gears.
            EXPECT_FALSE(box->get_bool("open"));
            house.hold_item(order[i]);
            house.press("gearTake");
            EXPECT_EQ(house.ray->movingObjName, "") << "the gear is used up";
        }
        EXPECT_TRUE(house.shown("Table/Blue") && house.shown("Table/Red") &&
                    house.shown("Table/Yellow"));
        EXPECT_TRUE(box->get_bool("open")) << "open in the frame of the third gear";
        // The opening must be the last device event and share its frame number with the one before
        // it, which shows that it was not put off to a later frame.
        const auto placed = house.h.events("device");
        ASSERT_FALSE(placed.empty());
        EXPECT_EQ(placed.back()->str("action"), "open");
        EXPECT_EQ(placed.back()->frame, placed[placed.size() - 2]->frame);
        house.h.run_for(1.0);
        EXPECT_EQ(house.sound_times("safeOpen").size(), 1u);
        EXPECT_EQ(house.sound_times("gearClick").size(), 3u);
    }
}

// Two objects are named Valve: the bare path means the device, and "Buttons/Valve" its button.
// Pressing valveM with an empty hand must change nothing while the valve is stuck.
TEST(ValveManager, TheWrenchFreesTheValveInOneFrameThenOnePressTurnsIt) {
    House house(buttons({"Valve", "Wrench"}) + R"(,
        {"name": "Valve", "tag": "valve", "position": [0, 1.4, 1.2], "children": [{"name": "Wheel"}], "components": [
            {"type": "BoxCollider", "size": [0.3, 0.3, 0.1]},
            {"type": "Animator", "controller": "animations/devices/valve"},
            {"type": "ValveManager", "valveBtn": "Buttons/Valve", "wrenchBtn": "Buttons/Wrench"}]})");
    auto* valve = house.h.get<ValveManager>("Valve");
    house.look_at("Valve");
    EXPECT_FALSE(house.shown("Buttons/Valve")) << "stuck: no turn button";
    EXPECT_FALSE(house.shown("Buttons/Wrench")) << "empty hand: no wrench button";
    house.press("valveM");
    EXPECT_FALSE(valve->valveOpen);

    house.hold_item("wrench");
    house.step();
    EXPECT_TRUE(house.shown("Buttons/Wrench"));
    house.press("wrenchM");
    EXPECT_FALSE(house.shown("Buttons/Wrench"));
    EXPECT_FALSE(house.shown("Buttons/Valve")) << "the turn button comes up from the next frame";
    house.step();
    EXPECT_TRUE(house.shown("Buttons/Valve"));
    EXPECT_FALSE(house.shown("Buttons/Wrench")) << "freed: no wrench button any more";

    house.press("valveM");
    EXPECT_TRUE(valve->valveOpen);
    EXPECT_EQ(house.h.get<Animator>("Valve")->current_state_name(), "start");
    house.step();
    EXPECT_TRUE(house.shown("Buttons/Valve")) << "still shown after the turn";
    // The button is still up, so a second press can be tried; the single valveTurn in the list
    // below shows that it makes no sound.
    house.press("valveM");
    house.step();
    EXPECT_EQ(house.sounds(), (std::vector<std::string>{"wrench", "valveTurn"}));
    EXPECT_EQ(house.ray->movingObjName, "wrench");
}

// The door takes the lever's new value and does not toggle by itself. With the lever at false and
// the door at true, the first press must leave both true; a door that toggled would end at false
// and stay out of step.
TEST(Lever, TheLeverAndItsDoorEndInTheSamePosition) {
    const char* kScene =
        R"({"name": "GarageDoor", "components": [{"type": "Animator", "controller": "animations/devices/garage_door"}]},
        {"name": "Buttons", "children": [{"name": "LeverG"}]},
        {"name": "NAME", "position": [0, 1.4, 1.0], "tag": "carparts", "components": [
            {"type": "BoxCollider", "size": [0.2, 0.4, 0.2]},
            {"type": "Animator", "controller": "animations/devices/lever"},
            {"type": "Lever", "dorrAnimator": "GarageDoor", "leverGBtn": "Buttons/LeverG"}],
         "children": [{"name": "Handle"}]})";
    const struct {
        const char* name;
        bool lever, door;
    } cases[] = {{"leverD", false, false},
                 {"leverD", false, true},
                 {"leverB", true, false},
                 {"leverB", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " lever " << c.lever << " door " << c.door);
        std::string scene = kScene;
        // The search is case-sensitive, so the lower-case "name" keys before the placeholder do
        // not match; 4 is the placeholder's length.
        scene.replace(scene.find("NAME"), 4, c.name);
        House house(scene);
        Animator* lever = house.h.get<Animator>(c.name);
        Animator* door = house.h.get<Animator>("GarageDoor");
        lever->set_bool("open", c.lever);
        door->set_bool("open", c.door);
        house.look_at(c.name);
        EXPECT_TRUE(house.shown("Buttons/LeverG"));
        house.press("leverg");
        EXPECT_EQ(lever->get_bool("open"), !c.lever);
        EXPECT_EQ(door->get_bool("open"), !c.lever);
        house.press("leverg");
        EXPECT_EQ(lever->get_bool("open"), c.lever);
        EXPECT_EQ(door->get_bool("open"), c.lever);
        house.look_away();
        EXPECT_TRUE(house.shown("Buttons/LeverG")) << "nothing looked at: the button is kept";
        house.press("leverg");
        EXPECT_EQ(lever->get_bool("open"), c.lever) << "but pressing it does nothing";
        const std::vector<std::string> garage = {"lever", "garageDoor", "lever", "garageDoor"};
        // leverD also sounds the garage door, so two presses give four clips, while leverB gives
        // two. The third press, made while looking away, adds none.
        EXPECT_EQ(house.sounds(),
                  c.name == std::string("leverD") ? garage : std::vector<std::string>(2, "lever"));
    }
}

// The well's collider is raised 1 m above its origin and the crank has one of its own, so the two
// can be looked at separately. The same Crank object serves as the part shown, the collider
// switched on and the animator that turns.
const std::string kWell = buttons({"PutLever", "LeverTurn"}) + R"(,
    {"name": "Well", "position": [0, 0, 1.1], "tag": "well", "components": [
        {"type": "BoxCollider", "center": [0, 1.0, 0], "size": [0.6, 0.4, 0.6]},
        {"type": "ManivelaController", "manivela": "Well/Crank", "manivelaCollider": "Well/Crank", "putLeverBtn": "Buttons/PutLever"},
        {"type": "Well", "manivelaAnim": "Well/Crank", "ropeAnim": "Well/Rope", "mySource": "Well", "leverTurnBtn": "Buttons/LeverTurn"},
        {"type": "AudioSource", "clip": "sfx/wellWinding", "loop": true, "playOnEnable": true}],
     "children": [
        {"name": "Crank", "tag": "manivela", "position": [0.45, 1.5, -0.2], "components": [
            {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]},
            {"type": "Animator", "controller": "animations/devices/crank"}]},
        {"name": "Rope", "components": [{"type": "Animator", "controller": "animations/devices/rope"}],
         "children": [{"name": "Bucket"}, {"name": "Rope"}]}]})";

TEST(Well, TheCrankFitsOnlyFromTheHandAndIsUsedUp) {
    House house(kWell);
    // The crank is active in the JSON, so it must have been hidden, and its collider disabled, by
    // the end of the first frame.
    EXPECT_FALSE(house.shown("Well/Crank"))
        << "nothing tagged \"manivela\" before the crank is fitted";
    EXPECT_FALSE(house.h.get<BoxCollider>("Well/Crank")->enabled());
    house.look_at("Well");
    EXPECT_FALSE(house.shown("Buttons/PutLever"));
    house.hold_item("lever");
    house.step();
    EXPECT_TRUE(house.shown("Buttons/PutLever"));
    house.press("putlever");
    EXPECT_FALSE(house.shown("Buttons/PutLever"));
    EXPECT_TRUE(house.shown("Well/Crank"));
    EXPECT_TRUE(house.h.get<BoxCollider>("Well/Crank")->enabled());
    EXPECT_EQ(house.ray->movingObjName, "");
    house.step();
    EXPECT_FALSE(house.shown("Buttons/PutLever"));
}

// Winding time adds up over the holds: 3.0 s and 1.9 s make 4.9 s, still turning; 0.2 s more makes
// 5.1 s, stopped. Letting go or looking away only pauses: the rope's speed drops to 0, and the
// time wound so far is kept.
TEST(Well, FiveSecondsOfWindingInAllOverSeveralHolds) {
    House house(kWell);
    house.hold_item("lever");
    house.look_at("Well");
    house.press("putlever");
    Animator* rope = house.h.get<Animator>("Well/Rope");
    Animator* crank = house.h.get<Animator>("Well/Crank");
    AudioSource* sound = house.h.get<AudioSource>("Well");
    house.look_at("Well/Crank");
    EXPECT_TRUE(house.shown("Buttons/LeverTurn"));
    EXPECT_EQ(rope->speed, 0.0f);
    EXPECT_FALSE(sound->enabled());

    const float dt = 0.05f;
    // hold() keeps the button down across frames until release(), where a press lasts a single
    // frame.
    house.h.hold("leverturn");
    house.h.run_for(3.0, dt);
    EXPECT_EQ(rope->speed, 1.0f);
    EXPECT_EQ(crank->speed, 1.0f);
    EXPECT_TRUE(sound->enabled());
    house.h.release("leverturn");
    house.step(1, dt);
    EXPECT_EQ(rope->speed, 0.0f) << "letting go pauses";
    EXPECT_FALSE(sound->enabled());

    house.h.hold("leverturn");
    house.look_away();
    EXPECT_EQ(rope->speed, 0.0f) << "looking away pauses";
    EXPECT_FALSE(house.shown("Buttons/LeverTurn"));
    // The button is still held, so this look runs one frame of the default length that can add to
    // the winding as well.
    house.look_at("Well/Crank");
    house.h.run_for(1.9, dt);
    EXPECT_EQ(rope->speed, 1.0f) << "1.9 s more: still winding";
    house.h.run_for(0.2, dt);
    EXPECT_EQ(rope->speed, 0.0f) << "2.1 s more: done for good";
    EXPECT_FALSE(sound->enabled());
    // The button is still held, so another second shows that the winding does not start over.
    house.h.run_for(1.0, dt);
    EXPECT_EQ(rope->speed, 0.0f);
    EXPECT_TRUE(house.shown("Buttons/LeverTurn")) << "the button stays for the crank";
    const auto stops = house.h.events("device");
    ASSERT_FALSE(stops.empty());
    // Time is added by whole frames, so the total may differ from 5.0 by up to one dt; the 1e-4
    // covers float rounding.
    EXPECT_NEAR(stops.back()->num("wound"), 5.0, dt + 1e-4);
}

TEST(Pumpable, OnePumpWithThePlungerShowsItsObjectHalfASecondLater) {
    House house(buttons({"Pump"}) + "," +
                box("Toilet", "[0, 1.2, 1.0]", R"("tag": "pumpable")",
                    R"({"type": "Pumpable", "activedObj": "Card", "pumpBTN": "Buttons/Pump"})") +
                R"(,{"name": "Card"})");
    auto* toilet = house.h.get<Pumpable>("Toilet");
    // Card has no "active" key in the JSON, yet it must be hidden before the pump is used.
    EXPECT_FALSE(house.shown("Card"));
    house.look_at("Toilet");
    EXPECT_TRUE(house.shown("Buttons/Pump")) << "shown whatever is held";
    house.press("pump");
    EXPECT_FALSE(toilet->isActive);

    house.hold_item("vantuz");
    house.press("pump");
    const double pumped = house.now();
    EXPECT_TRUE(toilet->isActive);
    house.press("pump");
    // The two checks bracket the half second: run_until stops at or before 0.49 s after the pump,
    // and the 0.03 s that follow must take the clock past 0.5 s.
    house.run_until(pumped + 0.49);
    EXPECT_FALSE(house.shown("Card"));
    house.h.run_for(0.03);
    EXPECT_TRUE(house.shown("Card"));
    EXPECT_EQ(house.sounds(), std::vector<std::string>{"siphonSfx"});
    EXPECT_EQ(house.ray->movingObjName, "vantuz");
}

// The blueprint is tagged "Untagged", so it must be recognised without a tag of its own. The
// Crosshair is in the scene because the test reads its craft flag.
const std::string kBlueprint =
    buttons({"Craft"}) + R"(,
    {"name": "Hud", "components": [{"type": "Crosshair"}]},)" +
    box("Blueprint", "[0, 1.1, 1.0]", R"("tag": "Untagged")",
        R"({"type": "CrossbowBluePrint", "crossbow": "Made/Crossbow", "bowAmmo": "Made/Ammo",
                                        "bowBody": "Made/Body", "bowArms": "Made/Arm", "craftBtn": "Buttons/Craft"})",
        "[0.6, 0.05, 0.4]") +
    R"(,{"name": "Made", "children": [{"name": "Crossbow"}, {"name": "Ammo"}, {"name": "Body"}, {"name": "Arm"}]})";

TEST(CrossbowBluePrint, ThePartsMakeTheCrossbowHalfASecondAfterTheThirdOnce) {
    House house(kBlueprint);
    Crosshair* crosshair = house.h.get<Crosshair>("Hud");
    house.look_at("Blueprint");
    // The finished crossbow is tried too: it is not a part, so it must not bring up the button.
    for (const char* item : {"", "saw", "crossbow"}) {
        house.hold_item(item);
        house.step();
        EXPECT_FALSE(house.shown("Buttons/Craft")) << item;
        EXPECT_FALSE(crosshair->craft) << item;
    }
    house.hold_item("bowbody");
    house.step();
    EXPECT_TRUE(house.shown("Buttons/Craft"));
    EXPECT_TRUE(crosshair->craft);
    // Unlike the cable buttons, this one goes down when nothing is looked at.
    house.look_away();
    EXPECT_FALSE(crosshair->craft);
    EXPECT_FALSE(house.shown("Buttons/Craft"));

    house.look_at("Blueprint");
    // Each press empties the hand, so the next part has to be put in it first.
    for (const char* part : {"bowbody", "bowammo", "bowarm"}) {
        house.hold_item(part);
        house.press("craft");
        EXPECT_EQ(house.ray->movingObjName, "") << part << " is used up";
    }
    const double third = house.now();
    EXPECT_TRUE(house.shown("Made/Arm") && house.shown("Made/Body") && house.shown("Made/Ammo"));
    house.step();
    EXPECT_FALSE(crosshair->craft) << "empty hand";
    house.run_until(third + 0.49);
    EXPECT_FALSE(house.shown("Made/Crossbow"));
    house.h.run_for(1.5);
    EXPECT_TRUE(house.shown("Made/Crossbow"));
    EXPECT_FALSE(house.shown("Made/Arm") || house.shown("Made/Body") || house.shown("Made/Ammo"));
    EXPECT_EQ(house.actions("Blueprint"),
              (std::vector<std::string>{"placed", "placed", "placed", "crafted"}));
    // Three clips, one for each part; finishing the crossbow adds none.
    EXPECT_EQ(house.sounds(), std::vector<std::string>(3, "craft"));
}

}  // namespace
}  // namespace ld::test
