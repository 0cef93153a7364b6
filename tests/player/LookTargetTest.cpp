/*
 * Places boxes around the player, turns the view, runs whole frames and then checks what the look
 * ray hit, which on-screen buttons are active and which item is in hand. Each look or press is
 * followed by a step before its results are read. Sounds and door or drop events come from the
 * harness's trace, so the tests that count them clear it just before the press. The ray's hit
 * decides the buttons, and a press on "take" acts on that same hit.
 */
#include <gtest/gtest.h>

#include "devices/Door.h"
#include "player/PlayerScene.h"

namespace ld::test {
namespace {

// A 20 cm box straight ahead of the eyes, its near face `reach` metres away, on `layer`.
std::string target_ahead(float reach, const char* layer,
                         const char* components = R"({"type": "Obj", "objName": "paper"})") {
    // A position is the box's centre and the box is 0.2 m deep, so half of that is added: a reach
    // of 1.75 puts the centre at z = 1.85.
    const float z = reach + 0.1f;
    return "{\"name\": \"Target\", \"layer\": \"" + std::string(layer) + "\", \"position\": [0, " +
           std::to_string(kEyeHeight) + ", " + std::to_string(z) +
           "], \"components\": [{\"type\": \"BoxCollider\", \"size\": [0.2, 0.2, 0.2]}, " +
           components + "]}";
}

TEST(LookRay, ReachesOneMetreEightyOnTheLookLayersOnly) {
    struct Case {
        float reach;
        const char* layer;
        bool seen;
    };
    // The first two cases differ only in distance and bracket the 1.8 m limit. The others all stay
    // at 1 m, so there the layer alone decides.
    for (const Case c :
         {Case{1.75f, "Item", true}, Case{1.85f, "Item", false}, Case{1.0f, "Interactable", true},
          Case{1.0f, "Default", true}, Case{1.0f, "Hunter", false},
          Case{1.0f, "Ignore Raycast", false}, Case{1.0f, "Player", false}}) {
        // A fresh scene for each case keeps an item taken in one from still being in hand in the
        // next.
        PlayerScene s(target_ahead(c.reach, c.layer));
        s.h.step();
        const bool seen = s.ray->hit.object == s.h.find("Target");
        EXPECT_EQ(seen, c.seen) << c.reach << " m on " << c.layer;
        EXPECT_EQ(s.shown("Take"), c.seen) << c.reach << " m on " << c.layer;
        if (c.seen) {
            EXPECT_NEAR(s.ray->hit.distance, c.reach, 0.01f);
        }

        // "take" on something out of reach picks nothing up.
        s.h.press("take");
        s.h.step();
        EXPECT_EQ(s.ray->movingObjName, c.seen ? "paper" : "") << c.reach << " m on " << c.layer;
    }
}

TEST(LookRay, AWallInFrontHidesWhatLiesBehindIt) {
    PlayerScene s(
        target_ahead(1.2f, "Item") +
        R"(, {"name": "Wall", "position": [0, 1.5, 0.7], "components": [{"type": "BoxCollider", "size": [2, 3, 0.1]}]})");
    // The wall's near face is at 0.65 m and the target's at 1.2 m, both within reach, so only
    // their order along the ray decides. The wall carries no item, hence no Take button.
    s.h.step();
    EXPECT_EQ(s.ray->hit.object, s.h.find("Wall"));
    EXPECT_FALSE(s.shown("Take"));
}

// Five things around the player: an item, a door, a drawer, a cabinet door and a plain box.
constexpr const char* kAround = R"(
  {"name": "Item", "layer": "Item", "position": [1, 1.65, 0], "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "Obj", "objName": "map"}]},
  {"name": "Leaf", "layer": "Interactable", "position": [-1, 1.65, 0], "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "Door"}]},
  {"name": "Slide", "layer": "Interactable", "position": [0, 1.65, 1], "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "Drawer"}]},
  {"name": "Hatch", "layer": "Interactable", "position": [0, 1.65, -1], "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "CabinetDoor"}]},
  {"name": "Crate", "position": [0.7, 1.65, 0.7], "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}]})";

TEST(TargetButtons, TakeShowsForItemsDoorsDrawersAndCabinetDoorsOnly) {
    PlayerScene s(kAround);
    struct Case {
        const char* target;
        bool take;
    };
    for (const Case c : {Case{"Item", true}, Case{"Leaf", true}, Case{"Slide", true},
                         Case{"Hatch", true}, Case{"Crate", false}}) {
        // All five stand about 1 m from the eyes, so reach plays no part and the components
        // decide. The scene is kept between cases: the crate comes last, right after the hatch
        // showed Take, so the button also has to go away again.
        s.aim(c.target);
        s.h.step();
        EXPECT_EQ(s.ray->hit.object, s.h.find(c.target));
        EXPECT_EQ(s.shown("Take"), c.take) << c.target;
    }
}

TEST(TargetButtons, LookingIntoEmptySpaceHidesEveryTargetButtonInTheSameFrame) {
    PlayerScene s(kAround);
    s.aim("Item");
    s.h.step();
    ASSERT_TRUE(s.shown("Take"));
    // Nothing in this scene would show these four, so they are switched on by hand. Otherwise the
    // checks below would pass without anything having hidden them.
    for (const char* b : {"CarDoor", "Hide", "Plank", "Trap"}) s.button(b)->set_active(true);

    s.aim(Vec3(0.0f, 30.0f, 0.5f));  // the sky
    s.h.step();
    EXPECT_FALSE(s.ray->hit.object);
    for (const char* b : {"Take", "CarDoor", "Hide", "Plank", "Trap"})
        EXPECT_FALSE(s.shown(b)) << b;
    // Crouch does not depend on the target. It staying visible shows that only the target's
    // buttons are hidden, not the whole row.
    EXPECT_TRUE(s.shown("Crouch"));
}

TEST(Take, OnePressOnAnItemThatIsAlsoADoorTakesItAndWorksTheDoor) {
    PlayerScene s(
        R"({"name": "Odd", "layer": "Interactable", "position": [0, 1.65, 1.0], "components": [
        {"type": "BoxCollider", "size": [0.3, 0.3, 0.1]}, {"type": "Obj", "objName": "hammer"},
        {"type": "Door"}, {"type": "Animator", "controller": "animations/door"}]})");
    // The ray needs a frame to find the object before the press can act on it.
    s.h.step();
    s.h.clear_events();
    s.h.press("take");
    s.h.step();
    EXPECT_EQ(s.ray->movingObjName, "hammer");
    EXPECT_TRUE(s.hand("hammerHand")->active_self());
    // The object is gone at the end of the frame; the door's trace says it swung.
    const auto door = s.h.events("door");
    ASSERT_EQ(door.size(), 1u);
    EXPECT_TRUE(door[0]->flag("moved"));
    // Either flag will do: the test asks that the door opened, not to which side it swung.
    EXPECT_TRUE(door[0]->flag("open") || door[0]->flag("open1"));
    s.h.step();
    EXPECT_EQ(s.sounds("takeItem"), 1);
    EXPECT_EQ(s.sounds("door"), 1);
    EXPECT_EQ(s.h.find("Odd"), nullptr);  // picked up: gone at the end of the frame
}

TEST(Take, TakingWhileHoldingDropsTheOldItemFirst) {
    // The stand is 1.2 m high and centred at 0.6, so its top is at 1.2 and the saw starts 5 cm
    // above that.
    PlayerScene s(
        R"({"name": "Stand", "static": true, "position": [0, 0.6, 1.1], "components": [{"type": "BoxCollider", "size": [0.6, 1.2, 0.6]}]},
                     {"name": "Saw", "template": "items/saw", "position": [0, 1.25, 1.1]})");
    // Puts the hammer in hand directly, with no hammer lying in the scene. The name is set before
    // the call, so the player counts as holding it when the saw is taken.
    s.ray->movingObjName = "hammer";
    s.ray->TakeItem("hammer");
    s.h.step(30);  // the saw settles on its stand
    s.aim("Saw");
    s.h.step();
    // Stops here if the saw is not in view, since every later check depends on the press reaching
    // it.
    ASSERT_EQ(s.ray->hit.object, s.h.find("Saw"));
    s.h.clear_events();

    s.h.press("take");
    s.h.step();
    EXPECT_EQ(s.ray->movingObjName, "saw");
    EXPECT_FALSE(s.hand("hammerHand")->active_self());
    EXPECT_TRUE(s.hand("sawHand")->active_self());
    EXPECT_TRUE(s.shown("Drop"));
    Object* thrown = s.ray->last_dropped();
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->name(), "Hammer");
    ASSERT_EQ(s.events("drop"), 1);
    EXPECT_TRUE(s.h.events("drop")[0]->flag("player"));

    s.h.step();  // bank sounds start a frame after they are asked for
    EXPECT_EQ(s.sounds("takeItem"), 2);
    EXPECT_EQ(s.sounds("DropItem"), 0);
    // The drop's sound comes later than the drop itself: still none a frame after the press, and
    // exactly one 0.7 s later.
    s.h.run_for(0.7);
    EXPECT_EQ(s.sounds("DropItem"), 1);
}

}  // namespace
}  // namespace ld::test
