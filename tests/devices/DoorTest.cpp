#include <gtest/gtest.h>

#include "devices/Door.h"
#include "devices/DoorControll.h"
#include "platform/anim/Animator.h"
#include "player/PlayerScene.h"

namespace ld::test {
namespace {

// A door at the origin (hinge at x = 0, leaf along +X, handles at x = 0.8 on either face) and a
// stand-in for the player whose distances to the handles pick the side.
constexpr const char* kDoor = R"({"objects": [
  {"name": "Player", "position": [0.8, 1, -1]},
  {"name": "Door", "template": "door", "components": [{"type": "Door", "player": "/Player"}]}
]})";

// The pointers refer to components in the harness's scene and live as long as it does. A load
// issue is reported as a failure at once, so a broken template does not show up later as odd door
// behaviour.
struct DoorScene {
    Harness h;
    Door* door = nullptr;
    Animator* anim = nullptr;
    DoorScene() {
        EXPECT_TRUE(h.load_scene_text(kDoor));
        for (const LoadIssue& i : h.issues()) ADD_FAILURE() << i.to_string();
        door = h.get<Door>("Door");
        anim = h.get<Animator>("Door");
        h.step();
    }
    // The step after the move lets the door measure its distances again; without it InteractDoor
    // would choose by the old position.
    void stand(Vec3 p) {
        h.find("Player")->set_position(p);
        h.step();
    }
    // Sets the flags straight on the animator, so a case can start from any pair of them, with no
    // earlier interaction needed.
    void set(bool open, bool open1) {
        anim->set_bool("open", open);
        anim->set_bool("open1", open1);
    }
};

const Vec3 kNearHandle1(0.8f, 1.0f, -1.0f);
const Vec3 kNearHandle2(0.8f, 1.0f, 1.0f);
const Vec3 kLevel(5.0f, 1.0f, 0.0f);  // exactly as far from both

TEST(Door, SwingsAwayFromTheNearerHandleAndClosesFromEitherSide) {
    struct Case {
        const char* name;
        bool open, open1;  // before
        Vec3 stand;
        bool open_after, open1_after;
    };
    // A closed door sets "open" only when handle 1 is strictly nearer, so a tie goes to "open1".
    // Once either flag is set and one handle is nearer, both flags are cleared whichever handle
    // that is.
    for (const Case c : {Case{"closed, nearer handle 1", false, false, kNearHandle1, true, false},
                         Case{"closed, nearer handle 2", false, false, kNearHandle2, false, true},
                         Case{"closed, level", false, false, kLevel, false, true},
                         Case{"open, nearer handle 2", true, false, kNearHandle2, false, false},
                         Case{"open, nearer handle 1", true, false, kNearHandle1, false, false},
                         Case{"open1, nearer handle 1", false, true, kNearHandle1, false, false},
                         Case{"open1, nearer handle 2", false, true, kNearHandle2, false, false},
                         Case{"open, level", true, false, kLevel, true, true},
                         Case{"both, nearer handle 1", true, true, kNearHandle1, false, false},
                         Case{"both, nearer handle 2", true, true, kNearHandle2, false, false}}) {
        DoorScene s;
        s.set(c.open, c.open1);
        s.stand(c.stand);
        s.door->InteractDoor();
        EXPECT_EQ(s.anim->get_bool("open"), c.open_after) << c.name;
        EXPECT_EQ(s.anim->get_bool("open1"), c.open1_after) << c.name;
    }
}

TEST(Door, HandleDistancesFollowThePlayerEveryFrame) {
    DoorScene s;
    s.stand(kNearHandle1);
    EXPECT_LT(s.door->handle1Dist, s.door->handle2Dist);
    s.stand(kNearHandle2);
    EXPECT_GT(s.door->handle1Dist, s.door->handle2Dist);
    // Exact equality holds because this point lies in the plane of the door, midway between the
    // two faces, so both distances come from mirrored numbers.
    s.stand(kLevel);
    EXPECT_EQ(s.door->handle1Dist, s.door->handle2Dist);
}

TEST(Door, ALockedDoorDoesNotMoveButTakeStillSoundsTheDoor) {
    // The hinge is at x = -0.45, which puts the middle of the leaf in front of the player, where
    // the aim below meets it.
    PlayerScene s(R"({"name": "Front", "template": "door", "position": [-0.45, 0, 1.0],
                      "components": [{"type": "Door", "player": "/Player", "locked": true}]})");
    s.aim(Vec3(0.0f, 1.2f, 1.0f));
    s.h.step();
    ASSERT_EQ(s.ray->hit.object, s.h.find("Front"));
    EXPECT_TRUE(s.shown("Take"));
    s.h.press("take");
    // The sound is counted even though neither flag changes: it comes with the take, not with the
    // movement of the door.
    s.h.step(2);
    Animator* anim = s.h.get<Animator>("Front");
    EXPECT_FALSE(anim->get_bool("open"));
    EXPECT_FALSE(anim->get_bool("open1"));
    EXPECT_EQ(s.sounds("door"), 1);

    // Unlocked, the same press swings it away from the player, who stands at handle 1's face.
    s.h.get<Door>("Front")->locked = false;
    s.h.press("take");
    s.h.step(2);
    EXPECT_TRUE(anim->get_bool("open"));
    // The count runs over the whole scene, so the second press takes it from 1 to 2.
    EXPECT_EQ(s.sounds("door"), 2);
}

// The opener's eye 1 m in front of the door (on handle 1's side), looking at it.
constexpr const char* kOpener = R"({"objects": [
  {"name": "Player", "position": [0.8, 1, -3]},
  {"name": "Door", "template": "door", "components": [{"type": "Door", "player": "/Player"}]},
  {"name": "Sensor", "components": [{"type": "DoorControll", "eyePoint": "Sensor/Eye"}], "children": [
    {"name": "Eye", "position": [0.45, 1.0, -1.0]}]}
]})";

struct OpenerScene {
    Harness h;
    Door* door = nullptr;
    Animator* anim = nullptr;
    DoorControll* opener = nullptr;
    // Lock and flags are set after loading but before any step, because the opener acts during
    // steps and may use the door in the very first one.
    explicit OpenerScene(bool locked = false, bool open = false, bool open1 = false) {
        EXPECT_TRUE(h.load_scene_text(kOpener));
        for (const LoadIssue& i : h.issues()) ADD_FAILURE() << i.to_string();
        door = h.get<Door>("Door");
        anim = h.get<Animator>("Door");
        opener = h.get<DoorControll>("Sensor");
        door->locked = locked;
        anim->set_bool("open", open);
        anim->set_bool("open1", open1);
        anim->speed = 0.0f;  // the leaf stays in the opener's ray whatever its parameters
    }
    // Counts the opener's trace events since the scene began, so a test compares running totals.
    // Swinging a door shut counts as well as opening one.
    int opened() { return static_cast<int>(h.events("doorOpener").size()); }
};

TEST(DoorOpener, PassesOverLockedDoorsAndDoorsOpenToTheFirstSide) {
    // Two cases in one loop: a locked door that is shut, and an unlocked one that is already
    // "open". In both the flags must be left as they were. Three seconds are twice the opener's
    // rest, so a late attempt would show too.
    for (const bool locked : {true, false}) {
        OpenerScene s(locked, !locked, false);
        s.h.run_for(3.0);
        EXPECT_EQ(s.opened(), 0);
        EXPECT_EQ(s.anim->get_bool("open"), !locked);
        EXPECT_FALSE(s.anim->get_bool("open1"));
    }
}

TEST(DoorOpener, OpensAClosedDoorAndRestsOneAndAHalfSeconds) {
    OpenerScene s;
    s.h.step();
    ASSERT_EQ(s.opened(), 1);
    EXPECT_TRUE(s.anim->get_bool("open"));  // the player stands nearer handle 1
    EXPECT_TRUE(s.opener->resting());
    const double opened_at = s.h.world().time().time();

    // Clearing the flag makes the door count as closed again, so only the rest keeps the opener
    // from using it in the next frame.
    s.anim->set_bool("open", false);  // shut again at once
    while (s.h.world().time().time() < opened_at + 1.5 - 0.02) s.h.step();
    EXPECT_EQ(s.opened(), 1);
    // The loop stops within 0.02 s of the end of the rest, a little over one frame of 1/60 s.
    // Another 0.05 s, about three frames, carries it past the end.
    s.h.run_for(0.05);
    EXPECT_EQ(s.opened(), 2);
    // The opener can act only on a frame, so the second opening may come up to one frame away from
    // the exact 1.5 s.
    EXPECT_NEAR(s.h.events("doorOpener")[1]->time - opened_at, 1.5, 1.0 / 60 + 1e-6);
}

TEST(DoorOpener, SwingsShutADoorOpenToTheSecondSide) {
    // Only "open1" is set, the state the opener does not pass over: it uses the door, and that
    // clears both flags.
    OpenerScene s(false, false, true);
    s.h.step();
    EXPECT_EQ(s.opened(), 1);
    EXPECT_FALSE(s.anim->get_bool("open"));
    EXPECT_FALSE(s.anim->get_bool("open1"));
}

}  // namespace
}  // namespace ld::test
