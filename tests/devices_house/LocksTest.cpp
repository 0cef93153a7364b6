/*
 * Checks the devices that a key, a card or a bare press opens: the small lock, the main padlock,
 * the big case, the safe and the car door. Each test writes its scene as JSON, aims the view at a
 * collider, sets the held item and presses a virtual button, then reads the components' flags, the
 * tags and the sounds. A press runs one frame, so state can be checked straight after it, while a
 * clip needs one more frame to be heard; that is why a step often comes before the sound list is
 * compared.
 */
#include <gtest/gtest.h>

#include <functional>

#include "House.h"
#include "devices/BigCase.h"
#include "devices/CaseSafe.h"
#include "devices/Door.h"
#include "devices/OpenMainKey.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

constexpr double kFrame = Harness::kDefaultDt;

// The clip `clip` was heard exactly once, `delay` seconds after the frame at `pressed` (a clip
// asked for at once sounds in the next frame).
void expect_heard_once_after(const House& house, const char* clip, double pressed, double delay) {
    // With delay 0 the lower bound is one frame, so the clip must sound in the very next frame;
    // with delay 4.0 it must fall between 4.0 s and one frame later. The 1e-6 absorbs rounding. A
    // wrong count ends this helper here, so times[0] is read only when it exists.
    const std::vector<double> times = house.sound_times(clip);
    ASSERT_EQ(times.size(), 1u) << clip;
    EXPECT_GE(times[0] - pressed, std::max(delay, kFrame) - 1e-6) << clip;
    EXPECT_LT(times[0] - pressed, delay + kFrame + 1e-6) << clip;
}

// A test addresses these objects as "Buttons/" and the name. No trailing comma is added, so the
// caller joins the next object itself.
std::string buttons(std::initializer_list<const char*> names) {
    std::string children;
    for (const char* n : names)
        children += std::string(children.empty() ? "" : ", ") + "{\"name\": \"" + n + "\"}";
    return R"({"name": "Buttons", "children": [)" + children + "]}";
}

// The hand goes from nothing to a wrong item to the right key while the view stays on the lock, so
// only the held item can change the button.
TEST(Open942Lock, TheKeyDropsTheLockOnceUnlocksItsDoorAndStaysInTheHand) {
    House house(
        buttons({"Key942"}) + R"(,
        {"name": "StudyDoor", "components": [{"type": "Door", "locked": true}]},)" +
        box("Lock942", "[0, 1.3, 1.2]", R"("tag": "942lock")",
            R"({"type": "Open942Lock", "door": "StudyDoor", "btn942Key": "Buttons/Key942"})"));
    house.look_at("Lock942");
    EXPECT_FALSE(house.shown("Buttons/Key942")) << "no key, no button";
    house.hold_item("paper");
    house.step();
    EXPECT_FALSE(house.shown("Buttons/Key942")) << "another item, no button";

    house.hold_item("942key");
    house.step();
    EXPECT_TRUE(house.shown("Buttons/Key942"));
    house.press("key942");
    EXPECT_FALSE(house.shown("Buttons/Key942"));
    house.step();
    Object* lock = house.h.find("Lock942");
    EXPECT_FALSE(house.h.get<Door>("StudyDoor")->locked);
    EXPECT_TRUE(lock->get_component<Rigidbody>());
    EXPECT_EQ(lock->get_component<Rigidbody>()->collision_detection,
              CollisionDetection::Continuous);
    EXPECT_EQ(lock->tag(), "Finish");
    EXPECT_EQ(house.ray->movingObjName, "942key") << "keys are not used up";

    // The fallen lock keeps its name: the button comes back for it, but a press does nothing more.
    house.press("key942");
    house.step(30);
    // The list covers the whole test, so a single entry shows that the second press made no sound.
    EXPECT_EQ(house.sounds(), std::vector<std::string>{"unLock"});
    // The lock began at y 1.3, so this takes a fall of more than 0.3 m.
    EXPECT_LT(lock->position().y, 1.0f) << "the released lock falls";
}

// The held item matters for bringing the button up but not for keeping it up; looking at another
// collider is what takes it down.
TEST(Open942Lock, DroppingTheKeyWhileLookingLeavesTheButtonUpButPressingDoesNothing) {
    House house(
        buttons({"Key942"}) + R"(,
        {"name": "StudyDoor", "components": [{"type": "Door", "locked": true}]},)" +
        box("Lock942", "[0, 1.3, 1.2]", R"("tag": "942lock")",
            R"({"type": "Open942Lock", "door": "StudyDoor", "btn942Key": "Buttons/Key942"})") +
        "," + box("Shelf", "[0.9, 1.3, 1.2]"));
    house.hold_item("942key");
    house.look_at("Lock942");
    ASSERT_TRUE(house.shown("Buttons/Key942"));
    house.hold_item("");
    house.step();
    EXPECT_TRUE(house.shown("Buttons/Key942"));
    house.press("key942");
    EXPECT_TRUE(house.h.get<Door>("StudyDoor")->locked);
    EXPECT_FALSE(house.h.find("Lock942")->get_component<Rigidbody>());
    house.look_at("Shelf");
    EXPECT_FALSE(house.shown("Buttons/Key942"));
    house.look_at("Lock942");
    house.look_away();
    EXPECT_FALSE(house.shown("Buttons/Key942"));
}

TEST(OpenMainKey, OnlyTheMainKeyShowsTheButtonAndReleasesThePadlockOnce) {
    House house(
        buttons({"MainLock"}) + "," +
        box("Padlock", "[0, 1.3, 1.2]", R"("tag": "maniPadLock")",
            R"({"type": "OpenMainKey", "mainPadLock": "Padlock", "mainLockKeyBtn": "Buttons/MainLock"})"));
    auto* exit = house.h.get<OpenMainKey>("Padlock");
    house.look_at("Padlock");
    // Each wrong item is in the hand before the press, so one frame tests both the button's
    // visibility and the refusal.
    for (const char* item : {"", "942key", "bluekey"}) {
        house.hold_item(item);
        house.press("mainLock");
        EXPECT_FALSE(house.shown("Buttons/MainLock")) << item;
    }
    EXPECT_FALSE(exit->openMainKey);

    house.hold_item("mainkey");
    house.step();
    EXPECT_TRUE(house.shown("Buttons/MainLock"));
    house.press("mainLock");
    EXPECT_TRUE(exit->openMainKey);
    EXPECT_TRUE(house.h.find("Padlock")->get_component<Rigidbody>());
    EXPECT_EQ(house.h.find("Padlock")->tag(), "maniPadLock") << "the main padlock keeps its tag";
    EXPECT_FALSE(house.shown("Buttons/MainLock"));
    house.step();
    house.press("mainLock");
    house.step();
    // One clip for two presses: once openMainKey is set, another press makes no sound, though the
    // key is still held.
    EXPECT_EQ(house.sounds(), std::vector<std::string>{"unLock"});
    EXPECT_EQ(house.ray->movingObjName, "mainkey");
}

// Content may give a lock a body of its own (a kinematic one, held in place): it cannot be
// released again, but the key still opens what it locks, once, and a second press stays silent.
TEST(Locks, ALockWithABodyOfItsOwnStillOpensOnce) {
    // Each row carries its scene, key, button and a check of its own, because the two locks record
    // being opened differently: the first through its door and its tag, the second through a flag.
    const struct {
        const char* lock;
        const char* key;
        const char* press;
        std::string scene;
        std::function<bool(House&)> opened;
    } locks[] = {
        {"Lock942", "942key", "key942",
         buttons({"Key942"}) + R"(, {"name": "StudyDoor", "components": [{"type": "Door", "locked": true}]},)" +
             box("Lock942", "[0, 1.3, 1.2]", R"("tag": "942lock")",
                 R"({"type": "Open942Lock", "door": "StudyDoor", "btn942Key": "Buttons/Key942"},
                    {"type": "Rigidbody", "isKinematic": true})"),
         [](House& h) { return !h.h.get<Door>("StudyDoor")->locked && h.h.find("Lock942")->tag() == "Finish"; }},
        {"Padlock", "mainkey", "mainLock",
         buttons({"MainLock"}) + "," +
             box("Padlock", "[0, 1.3, 1.2]", R"("tag": "maniPadLock")",
                 R"({"type": "OpenMainKey", "mainPadLock": "Padlock", "mainLockKeyBtn": "Buttons/MainLock"},
                    {"type": "Rigidbody", "isKinematic": true})"),
         [](House& h) { return h.h.get<OpenMainKey>("Padlock")->openMainKey; }},
    };
    for (const auto& l : locks) {
        SCOPED_TRACE(l.lock);
        House house(l.scene);
        house.hold_item(l.key);
        house.look_at(l.lock);
        house.press(l.press);
        EXPECT_TRUE(l.opened(house));
        house.step();
        house.press(l.press);
        // Two frames leave room for a clip wrongly asked for by the second press to show up in the
        // list.
        house.step(2);
        EXPECT_EQ(house.sounds(), std::vector<std::string>{"unLock"});
    }
}

// Children are placed relative to the case, so the door's centre is at [0, 1.3, 1.2] and the
// reader is 0.8 m beside it, far enough apart to be looked at separately. Red and Green have no
// collider and serve only as indicators.
const char* kBigCase = R"(
    {"name": "Case", "position": [0, 0, 1.2], "components": [
        {"type": "BigCase", "doorAnim": "Case/Door", "entrance": "Case/Reader", "lockedText": "Case/Red",
         "noLockedText": "Case/Green", "cardBtn": "Buttons/Card", "caseBtn": "Buttons/Case"}],
     "children": [
        {"name": "Door", "tag": "casedoor", "position": [0, 1.3, 0], "components": [
            {"type": "BoxCollider", "size": [0.5, 0.5, 0.1]},
            {"type": "Animator", "controller": "animations/devices/big_case_door"}]},
        {"name": "Reader", "tag": "entrance", "position": [0.8, 1.3, 0], "components": [
            {"type": "BoxCollider", "size": [0.2, 0.2, 0.1]}]},
        {"name": "Red"}, {"name": "Green"}]})";

TEST(BigCase, TheCardUnlocksItAndTheIndicatorsFollowWhereverThePlayerLooks) {
    House house(buttons({"Card", "Case"}) + "," + kBigCase);
    EXPECT_TRUE(house.shown("Case/Red"));
    EXPECT_FALSE(house.shown("Case/Green"));
    house.look_at("Case/Door");
    EXPECT_FALSE(house.shown("Buttons/Case")) << "the door button waits for the card";

    house.look_at("Case/Reader");
    EXPECT_TRUE(house.shown("Buttons/Card")) << "shown while locked, whatever is held";
    house.press("card");
    EXPECT_TRUE(house.h.get<BigCase>("Case")->locked);

    house.hold_item("card");
    house.press("card");
    // Looking away gives the clip its frame and also shows that the indicators change without the
    // case in view.
    house.look_away();
    EXPECT_FALSE(house.h.get<BigCase>("Case")->locked);
    EXPECT_FALSE(house.shown("Case/Red"));
    EXPECT_TRUE(house.shown("Case/Green"));
    EXPECT_EQ(house.sounds(), std::vector<std::string>{"cardAccess"});
    EXPECT_EQ(house.ray->movingObjName, "card");

    house.look_at("Case/Reader");
    EXPECT_FALSE(house.shown("Buttons/Card")) << "once unlocked the reader has no button";
    house.look_at("Case/Door");
    EXPECT_TRUE(house.shown("Buttons/Case"));
}

TEST(BigCase, TheDoorRestsSixSecondsAfterEachMoveAndItsClipsKeepTheirOffsets) {
    House house(buttons({"Card", "Case"}) + "," + kBigCase);
    // Clearing the flag directly skips the card, which the test above covers, and leaves the sound
    // list empty for the door.
    house.h.get<BigCase>("Case")->locked = false;
    Animator* door = house.h.get<Animator>("Case/Door");
    house.look_at("Case/Door");

    house.press("case");
    const double opened = house.now();
    EXPECT_TRUE(door->get_bool("open"));
    house.h.run_for(5.8);
    house.press("case");
    EXPECT_TRUE(door->get_bool("open")) << "still resting 5.8 s after the first move";
    expect_heard_once_after(house, "bigCaseOpen", opened, 0.0);
    expect_heard_once_after(house, "safeOpen", opened, 4.0);

    // The refused press must not restart the rest: 5.8 s, one press frame and 0.25 s make a little
    // over 6 s since the first move, and the next press has to succeed.
    house.h.run_for(0.25);
    // bigCaseOpen belongs to both moves, so the opening's events are dropped; otherwise it would
    // be counted twice below.
    house.h.clear_events();
    house.press("case");
    const double closed = house.now();
    EXPECT_FALSE(door->get_bool("open")) << "6 s later the door moves again";
    // Long enough for the last clip, due 3.9 s after the press.
    house.h.run_for(4.2);
    expect_heard_once_after(house, "caseCreak", closed, 0.0);
    expect_heard_once_after(house, "bigCaseOpen", closed, 2.0);
    expect_heard_once_after(house, "caseClose", closed, 3.9);
    EXPECT_EQ(house.sounds(), (std::vector<std::string>{"caseCreak", "bigCaseOpen", "caseClose"}));
}

// The door and the padlock are separate colliders 0.7 m apart, each with its own button: the key
// is used while looking at the padlock, and the door moves while looking at the door.
TEST(CaseSafe, TheDoorButtonShowsWhileLockedAndTheBlueKeyFreesTheDoor) {
    House house(buttons({"Case", "BlueKey"}) + "," +
                box("SafeDoor", "[0, 1.3, 1.2]", R"("tag": "case")",
                    R"({"type": "Animator", "controller": "animations/devices/car_door"},
                       {"type": "CaseSafe", "anim": "SafeDoor", "padlock": "BluePadlock", "caseBtn": "Buttons/Case", "bluekeyBtn": "Buttons/BlueKey"})",
                    "[0.5, 0.5, 0.1]") +
                "," + box("BluePadlock", "[0.7, 1.3, 1.2]", R"("tag": "bluepadlock")"));
    auto* safe = house.h.get<CaseSafe>("SafeDoor");
    Animator* door = house.h.get<Animator>("SafeDoor");
    house.look_at("SafeDoor");
    EXPECT_TRUE(house.shown("Buttons/Case"));
    EXPECT_FALSE(house.shown("Buttons/BlueKey"));
    house.press("case");
    EXPECT_FALSE(door->get_bool("open")) << "locked: the press does nothing";

    house.look_at("BluePadlock");
    EXPECT_TRUE(house.shown("Buttons/BlueKey")) << "the padlock button shows with an empty hand";
    EXPECT_FALSE(house.shown("Buttons/Case"));
    house.hold_item("mainkey");
    house.press("bluekey");
    EXPECT_TRUE(safe->locked);
    house.hold_item("bluekey");
    house.press("bluekey");
    EXPECT_FALSE(safe->locked);
    Object* padlock = house.h.find("BluePadlock");
    EXPECT_EQ(padlock->tag(), "Finish");
    EXPECT_TRUE(padlock->get_component<Rigidbody>());
    EXPECT_EQ(house.ray->movingObjName, "bluekey");

    house.look_at("SafeDoor");
    house.press("case");
    EXPECT_TRUE(door->get_bool("open"));
    house.press("case");
    EXPECT_FALSE(door->get_bool("open")) << "no rest between moves";
    house.step();
    // Opening and closing share the clip gateOpen, hence two of them; the refused presses left
    // nothing in the list.
    EXPECT_EQ(house.sounds(), (std::vector<std::string>{"unLock", "gateOpen", "gateOpen"}));
}

// Both objects carry the tag "carparts", so the wheel shows that the tag alone is not enough. The
// scene has no button object; the virtual button is pressed directly.
TEST(CarMechanic, OpeningSoundsAtOnceAndClosingAFifthOfASecondLater) {
    House house(
        box("CarDoor", "[0, 1.2, 1.2]", R"("tag": "carparts")",
            R"({"type": "Animator", "controller": "animations/devices/car_door"}, {"type": "CarMechanic"})",
            "[0.1, 0.8, 0.9]") +
        "," + box("Wheel", "[0.9, 1.2, 1.2]", R"("tag": "carparts")"));
    Animator* door = house.h.get<Animator>("CarDoor");
    house.look_at("Wheel");
    house.press("cardoor");
    EXPECT_FALSE(door->get_bool("open")) << "only the car door's own name opens it";

    house.look_at("CarDoor");
    house.press("cardoor");
    const double opened = house.now();
    EXPECT_TRUE(door->get_bool("open"));
    house.h.run_for(1.0);
    house.press("cardoor");
    const double closed = house.now();
    EXPECT_FALSE(door->get_bool("open"));
    house.h.run_for(0.5);
    expect_heard_once_after(house, "carOpen", opened, 0.0);
    // Due between 0.2 s and one frame later, which the 0.5 s run above covers.
    expect_heard_once_after(house, "carClose", closed, 0.2);
}

}  // namespace
}  // namespace ld::test
