#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerScene.h"
#include "threats/NoiseListener.h"

namespace ld::test {
namespace {

// Stands in for the hunter: notes when it is called and to what.
class Listener : public Component, public NoiseListener {
public:
    struct Call {
        double time;
        std::string object;
    };
    std::vector<Call> calls;
    // A null object is recorded as an empty name, so the call still counts.
    void GoSoundPosition(Object* pos) override {
        calls.push_back({world().time().time(), pos ? pos->name() : ""});
    }
};

struct Holding : PlayerScene {
    // Stays null when the scene is built without a hunter, so only tests that keep the default may
    // read its calls.
    Listener* hunter = nullptr;
    explicit Holding(std::string_view extra = "", bool with_hunter = true) : PlayerScene(extra) {
        if (with_hunter) hunter = &h.world().create_object("Hunter").add_component<Listener>();
        hold("hammer");
        h.step();
    }
    void hold(const char* item) {
        // Puts the item straight into the hand, with no aiming and no button press. The name is
        // set first and then passed to TakeItem.
        ray->movingObjName = item;
        ray->TakeItem(item);
    }
    double now() { return h.world().time().time(); }
};

// The box is centred at 2.6 m and 0.2 m thick, so its underside is 2.5 m above the floor.
constexpr const char* kLowCeiling =
    R"({"name": "Ceiling", "static": true, "position": [0, 2.6, 0], "components": [{"type": "BoxCollider", "size": [4, 0.2, 4]}]})";

TEST(DropAlert, CallsTheHunterToTheDroppedItemFourSecondsLater) {
    Holding s;
    s.h.press("drop");
    s.h.step();
    // Taken after the step that handles the press, so the four seconds are measured from the frame
    // of the drop itself.
    const double dropped = s.now();
    EXPECT_EQ(s.ray->movingObjName, "");
    EXPECT_FALSE(s.shown("Drop"));
    EXPECT_FALSE(s.hand("hammerHand")->active_self());
    Object* thrown = s.ray->last_dropped();
    ASSERT_NE(thrown, nullptr);
    Rigidbody* body = thrown->get_component<Rigidbody>();
    ASSERT_NE(body, nullptr);
    s.h.step(2);
    // Thrown up and forward from the hand.
    EXPECT_GT(body->velocity().y, 0.0f);
    EXPECT_GT(body->velocity().z, 0.0f);

    // Time so far is two frames and 3.9 s, just short of the delay; another 0.2 s takes it past 4
    // s. Together the two checks rule out an early alert and a missing one.
    s.h.run_for(3.9);
    EXPECT_TRUE(s.hunter->calls.empty());
    s.h.run_for(0.2);
    ASSERT_EQ(s.hunter->calls.size(), 1u);
    EXPECT_EQ(s.hunter->calls[0].object, "Hammer");
    // Calls happen on frames, so the alert may come up to one frame of 1/60 s late; the tiny extra
    // absorbs rounding.
    EXPECT_NEAR(s.hunter->calls[0].time - dropped, 4.0, 1.0 / 60 + 1e-6);
}

TEST(DropAlert, StaysQuietUnderARoofAfterADeathDropOrWhenTheItemIsTakenAgain) {
    struct Case {
        const char* name;
        const char* extra;
        bool player_drop;
        bool take_again;
    };
    for (const Case c : {Case{"under a low ceiling", kLowCeiling, true, false},
                         Case{"dropped at death", "", false, false},
                         Case{"taken again within 4 s", "", true, true}}) {
        Holding s(c.extra);
        // The button stands for a drop by the player, while DropItem(false) is the drop at death,
        // which must raise no alert even in the open.
        if (c.player_drop)
            s.h.press("drop");
        else
            s.ray->DropItem(false);
        s.h.step();
        ASSERT_NE(s.ray->last_dropped(), nullptr) << c.name;
        EXPECT_EQ(s.ray->movingObjName, "") << c.name;
        if (c.take_again) {
            // One second is well inside the four, so the alert is still pending when the item is
            // picked up again.
            s.h.run_for(1.0);
            s.aim(s.ray->last_dropped()->position());
            s.h.step();
            s.h.press("take");
            s.h.step();
            EXPECT_EQ(s.ray->movingObjName, "hammer") << c.name;
        }
        // Longer than the delay in all three cases, so an alert that was only late would still be
        // caught.
        s.h.run_for(5.0);
        EXPECT_TRUE(s.hunter->calls.empty()) << c.name;
    }
}

TEST(DropAlert, TwoDropsGiveTwoAlertsInOrder) {
    Holding s;
    s.h.press("drop");
    s.h.step();
    const double first = s.now();
    s.h.run_for(1.0);
    s.hold("saw");
    s.h.press("drop");
    s.h.step();
    const double second = s.now();
    // The drops are about a second apart, and 4.5 s after the second both alerts are due. Each
    // keeps its own timer and item: a shared timer would lose the Hammer call or move its time.
    s.h.run_for(4.5);
    ASSERT_EQ(s.hunter->calls.size(), 2u);
    EXPECT_EQ(s.hunter->calls[0].object, "Hammer");
    EXPECT_EQ(s.hunter->calls[1].object, "Saw");
    EXPECT_NEAR(s.hunter->calls[0].time - first, 4.0, 0.02);
    EXPECT_NEAR(s.hunter->calls[1].time - second, 4.0, 0.02);
}

TEST(DropAlert, WithoutAHunterNothingIsSent) {
    Holding s("", false);
    s.h.press("drop");
    s.h.step();
    s.h.run_for(4.5);
    const auto alerts = s.h.events("dropAlert");
    // The alert is still traced when nobody can hear it; only its "sent" flag tells the
    // difference.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0]->flag("sent"));
}

// Walked up against a 5 cm barrier 0.8 m ahead (a locked door's leaf, or a thin wall), the hand
// objects reach past it; whatever is dropped lands on the player's side and can be taken again.
TEST(Drop, NeverPassesThroughADoorLeafOrAThinWall) {
    // Both barriers centre on z = 0.8. The wall is 0.05 thick, so its near face is at 0.8 - 0.025
    // = 0.775, the limit used for the hand and the dropped item below.
    const struct {
        const char* name;
        const char* barrier;
    } barriers[] = {
        {"locked door", R"({"name": "Barrier", "template": "door", "position": [-0.45, 0, 0.8],
            "components": [{"type": "Door", "player": "/Player", "locked": true}]})"},
        {"thin wall", R"({"name": "Barrier", "static": true, "position": [0, 1.5, 0.8],
            "components": [{"type": "BoxCollider", "size": [3, 3, 0.05]}]})"},
    };
    for (const auto& b : barriers) {
        for (const char* item : {"942key", "hammer", "mainkey", "saw", "bat", "crossbow"}) {
            SCOPED_TRACE(testing::Message() << item << " against a " << b.name);
            Holding s(b.barrier);
            // The fixture has already put the hammer in view, so its hand object is switched off
            // before another item takes its place.
            s.hand("hammerHand")->set_active(false);
            s.hold(item);
            s.h.axis("Vertical", 1.0f);
            s.h.run_for(1.0);
            s.h.axis("Vertical", 0.0f);
            ASSERT_LT(s.h.find("Player/Camera")->position().z, 0.5f);
            // The item's table entry holds a pointer to a PlayerRay member, which is applied to
            // this scene's ray to reach the hand object.
            const Object* hand = (s.ray->*PlayerRay::find_item(item)->hand).get();
            // Guards the test itself: unless the hand is beyond the near face, a drop on the
            // player's side would prove nothing.
            ASSERT_GT(hand->position().z, 0.775f) << "the hand reaches past the barrier";
            s.h.press("drop");
            s.h.step();
            Object* thrown = s.ray->last_dropped();
            ASSERT_NE(thrown, nullptr);
            s.h.run_for(2.0);
            EXPECT_LT(thrown->position().z, 0.775f);
            // The small margin allows for an object whose origin rests slightly below floor level.
            EXPECT_GT(thrown->position().y, -0.1f) << "it lies on the floor, not under it";
            // Walked up to where it lies, the player takes it again.
            s.player->set_position(Vec3(thrown->position().x, 0.95f, thrown->position().z - 0.6f));
            s.h.step();
            s.aim(thrown->position());
            s.h.step();
            s.h.press("take");
            s.h.step();
            EXPECT_EQ(s.ray->movingObjName, item) << "it can be taken again";
        }
    }
}

// The throw is as strong on a slow phone as on a fast one.
TEST(Drop, ThrowsAsHardAtThirtyFramesASecondAsAtSixty) {
    // Index 0 holds the run at 60 frames a second and index 1 the one at 30; each uses a new
    // scene, so nothing carries over.
    float forward[2] = {};
    for (int i = 0; i < 2; ++i) {
        const float dt = i == 0 ? 1.0f / 60.0f : 1.0f / 30.0f;
        Holding s;
        s.h.step(3, dt);
        s.h.press("drop");
        s.h.step(1, dt);
        s.h.step(1, dt);
        const Rigidbody* body = s.ray->last_dropped()->get_component<Rigidbody>();
        // Only the speed along the player's facing is compared, after the same number of frames in
        // both runs, and it must agree within 1%.
        forward[i] = glm::dot(body->velocity(), s.player->forward());
        EXPECT_GT(forward[i], 0.0f);
    }
    EXPECT_NEAR(forward[1], forward[0], forward[0] * 0.01f) << "30 fps against 60 fps";
}

TEST(Drop, IsIgnoredWhileHidingAndTheHeldItemIsHiddenWithTheHands) {
    Holding s;
    s.ray->hide = true;
    s.h.press("drop");
    s.h.step();
    EXPECT_EQ(s.ray->movingObjName, "hammer");
    EXPECT_EQ(s.ray->last_dropped(), nullptr);
    // The parent of the hand objects is switched off, which hides the hammer without touching what
    // is held. That is why it comes back below as soon as hiding ends, with no new TakeItem.
    EXPECT_FALSE(s.h.find("Player/Camera/Hands")->active_self());
    EXPECT_FALSE(s.hand("hammerHand")->active_in_scene());

    s.ray->hide = false;
    s.h.step();
    EXPECT_TRUE(s.hand("hammerHand")->active_in_scene());
}

TEST(DeleteItem, EmptiesTheHandWithoutAWorldObject) {
    // A gear is used up by its table; a key never is, but deleting one must not leave it in view.
    for (const auto& [item, hand] :
         {std::pair{"gearred", "gearRedHand"}, std::pair{"942key", "key942Hand"}}) {
        Holding s;
        s.hand("hammerHand")->set_active(false);
        s.hold(item);
        s.ray->DeleteItem();
        s.h.step();
        EXPECT_EQ(s.ray->movingObjName, "") << item;
        EXPECT_FALSE(s.shown("Drop")) << item;
        EXPECT_FALSE(s.hand(hand)->active_self()) << item;
        // The scene is new for each item, so null here means that deleting threw nothing into the
        // world.
        EXPECT_EQ(s.ray->last_dropped(), nullptr) << item;
    }
}

TEST(CarrotText, ShowsOnlyWhileTheCrossbowIsInHandAndThePlayerIsNotHiding) {
    Holding s;
    EXPECT_EQ(s.ammo_text(), "");
    s.hand("hammerHand")->set_active(false);
    s.hold("crossbow");
    s.h.step();
    EXPECT_EQ(s.ammo_text(), "Carrot:10");
    s.ray->hide = true;
    s.h.step(2);
    EXPECT_EQ(s.ammo_text(), "");
}

// Crouching and standing up, below and away from something low overhead.
TEST(Crouch, TogglesTheCapsuleAndStandsUpOnlyWithNothingAbove) {
    // One row is one frame of button presses. "lifted" is the change in height of the capsule's
    // centre and "sniffs" the number of crouch sounds, which a refused "getup" makes too. With
    // both buttons pressed, crouching comes first: in the open the player ends up standing with
    // two sounds, and under a board stays down.
    struct Case {
        const char* name;
        bool start_crouched;
        bool roof;
        bool crouch, getup;  // the buttons pressed in one frame
        bool crouched_after;
        float lifted;
        int sniffs;
    };
    for (const Case c :
         {Case{"crouch", false, false, true, false, true, -0.65f, 1},
          Case{"get up", true, false, false, true, false, 0.65f, 1},
          Case{"get up under a low board", true, true, false, true, true, 0.0f, 1},
          Case{"both at once", false, false, true, true, false, 0.0f, 2},
          Case{"both at once under a board", false, true, true, true, true, -0.65f, 2}}) {
        PlayerScene s;
        if (c.start_crouched) {
            s.h.press("crouch");
            s.h.run_for(1.0);
            ASSERT_TRUE(s.ray->crouch);
        }
        if (c.roof) {
            // 0.4 m above the top of the head, whether standing or crouched.
            Object& board = s.h.world().create_object("Board");
            // The position is the capsule's centre, so half the height reaches the head. Crouched,
            // that is about 0.29 + 0.25 = 0.54, which puts the board at 0.94, far below the 1.84 a
            // standing head needs.
            const float head = s.player->position().y + s.capsule->height * 0.5f;
            board.set_position(Vec3(0.0f, head + 0.4f, 0.0f));
            board.add_component<BoxCollider>().size = Vec3(2.0f, 0.1f, 2.0f);
        }
        s.h.step();
        // Drops the sound of the preparatory crouch, so that only sounds from the tested frame are
        // counted.
        s.h.clear_events();
        const float before = s.player->position().y;
        if (c.crouch) s.h.press("crouch");
        if (c.getup) s.h.press("getup");
        s.h.step();

        EXPECT_EQ(s.ray->crouch, c.crouched_after) << c.name;
        // The centre moves by half the change in height, (1.8 - 0.5) / 2 = 0.65, which keeps the
        // feet where they were.
        EXPECT_FLOAT_EQ(s.capsule->height, c.crouched_after ? 0.5f : 1.8f) << c.name;
        EXPECT_NEAR(s.player->position().y - before, c.lifted, 0.03f) << c.name;
        s.h.step();  // the buttons follow in the next frame, the bank's sounds too
        EXPECT_EQ(s.shown("GetUp"), c.crouched_after) << c.name;
        EXPECT_EQ(s.shown("Crouch"), !c.crouched_after) << c.name;
        EXPECT_EQ(s.sounds("crouchSniff"), c.sniffs) << c.name;
        for (const TraceEvent* e : s.h.events("sound")) {
            if (e->str("clip") == "sfx/crouchSniff") {
                EXPECT_DOUBLE_EQ(e->num("scale"), 0.5) << c.name;
            }
        }
    }
}

// Crouched under furniture, "getup" stands the player up only where there is room overhead, and
// never lifts the player onto what is above. Heights are of the shelf's underside above the floor.
TEST(Crouch, StandsUpOnlyWhereTheShelfAboveLeavesRoom) {
    struct Case {
        float underside;
        bool stands;
    };
    // Even the lowest shelf clears a crouched head at about 0.54 m. Standing takes the head to
    // 0.94 + 0.9 = 1.84 m, so 1.7 m is still too low and 2.7 m leaves plenty of room.
    for (const Case c : {Case{0.8f, false}, Case{0.95f, false}, Case{1.2f, false},
                         Case{1.5f, false}, Case{1.7f, false}, Case{2.7f, true}}) {
        SCOPED_TRACE(testing::Message() << "shelf at " << c.underside << " m");
        PlayerScene s;
        s.h.press("crouch");
        s.h.run_for(1.0);
        ASSERT_TRUE(s.ray->crouch);
        Object& shelf = s.h.world().create_object("Shelf");
        // Half the shelf's 0.04 m thickness is added to its centre, so its underside lies exactly
        // at the height given in the case.
        shelf.set_position(Vec3(0.0f, c.underside + 0.02f, 0.0f));
        shelf.add_component<BoxCollider>().size = Vec3(2.0f, 0.04f, 2.0f);
        s.h.step();
        s.h.press("getup");
        s.h.run_for(1.0);
        EXPECT_EQ(s.ray->crouch, !c.stands);
        EXPECT_LT(s.player->position().y, c.underside) << "the player stays under the shelf";
        // Standing and crouched centres are 0.65 m apart; being pushed part of the way up would
        // miss both.
        EXPECT_NEAR(s.player->position().y, c.stands ? 0.94f : 0.29f, 0.03f);
    }
}

}  // namespace
}  // namespace ld::test
