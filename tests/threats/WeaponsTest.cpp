/*
 * Plays the bat, crossbow and knife against the hunter and checks what each does to the hunter,
 * the player's hand, the buttons and the trace. Each test builds its own Armed, which puts an item
 * in the hand and waits out the first cool-down, so that the next press counts. A press then leads
 * to a weapon event, to projectile events for a carrot or knife, and on a hit to hunterHit, the
 * Fall state and hunterDown with its seconds. Timing is simulated, so checks a few frames after a
 * press depend on the steps run between them.
 */
#include <gtest/gtest.h>

#include "HunterScene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "player/FirstPersonController.h"
#include "player/Obj.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

// The player in the hall facing north, holding `item`, with the hunter standing `ahead` m in
// front of its eyes (none: the hunter waits far off in the south room).
struct Armed : HunterScene {
    // With `ahead` above zero the hunter stands on the player's own line, turned back towards it:
    // 1.1 gives z = -6 + 1.1 = -4.9. Zero means out of the way, for tests about the weapon alone.
    explicit Armed(const char* item, float ahead = 0.0f, float dt = kDt) {
        step();
        ray->hide = false;
        place_player({kLineX, 0, -6.0f});
        if (ahead > 0.0f)
            place_hunter({kLineX, 0, -6.0f + ahead}, 180);
        else
            place_hunter({4.5f, 0, -6.0f}, 90);
        hunter->trap = {};
        hold(item);
        run_for(1.2, dt);  // the weapons' first cool-down
        // Cleared after the wait, not before it: the hunter runs during those 1.2 s and may have
        // changed state, and the tests read Fall as the sign of a hit.
        hunter->myEnums = MorvekEnum::Empty;
        hunter->attackPlayer = false;  // a hunter this close would otherwise take the player first
    }
    void hold(const char* item) {
        ray->movingObjName = item;
        ray->TakeItem(item);
    }
    // Includes one frame, so the press has been handled by the time this returns. A test at
    // another frame rate must pass its dt here too.
    void press(const char* button, float dt = kDt) {
        h.press(button);
        step(1, dt);
    }
    Object* button(const char* name) { return h.find(std::string("Player/Controls/Buttons/") + name); }
    // Counts over the whole trace, not since the last call; each matching event adds 1.
    int created(const char* kind) {
        int n = 0;
        for (const TraceEvent* e : events("projectile")) n += e->str("event") == "created" && e->str("kind") == kind;
        return n;
    }
};

TEST(Weapons, ABatSwingKnocksTheHunterDownAndUsesTheBatUp) {
    Armed s("bat", 1.1f);
    EXPECT_TRUE(s.button("BatHit")->active_self());
    s.press("bhit");
    ASSERT_TRUE(s.run_until([&] { return s.hunter->myEnums == MorvekEnum::Fall; }, 0.6));
    EXPECT_EQ(s.events("hunterHit").front()->str("tag"), "bat");
    EXPECT_EQ(s.ray->movingObjName, "");
    EXPECT_FALSE(s.h.find("Player/Camera/Hands/batHand")->active_self());
    EXPECT_FALSE(s.button("BatHit")->active_self());
    // The state is awaited first, then two more frames run before the sounds and hunterDown are
    // read, so these need not arrive in the very frame of the fall.
    s.step(2);
    EXPECT_EQ(s.sound_times("batSwing").size(), 1u);
    EXPECT_EQ(s.sound_times("hitBat").size(), 1u);
    EXPECT_EQ(s.sound_times("monsterDie").size(), 1u);
    EXPECT_EQ(s.events("hunterDown").front()->num("seconds"), 30.0);
}

TEST(Weapons, ABatSwungWithinAKnifesThreeSecondsCountsAsTheKnifeButKeepsThePlayersHand) {
    Armed s("bat", 1.1f);
    // The flag reads backwards: false means a knife is out and a hit counts as the knife's, true
    // is the resting state. Setting it by hand spares the test a real throw.
    s.hunter->knifeCut = false;  // a knife thrown and missed a moment ago
    s.press("bhit");
    ASSERT_TRUE(s.run_until([&] { return s.hunter->myEnums == MorvekEnum::Fall; }, 0.6));
    s.step(2);
    EXPECT_TRUE(s.events("hunterHit").front()->flag("knife"));
    EXPECT_EQ(s.events("hunterDown").front()->num("seconds"), 60.0);
    EXPECT_EQ(s.ray->movingObjName, "") << "the bat is used up";
    ASSERT_NE(s.h.find("Player/Camera/Hands/batHand"), nullptr) << "the hand that holds bats is still there";
    EXPECT_NE(s.ray->batHand.get(), nullptr);
}

TEST(Weapons, OneCoolDownForAllThree) {
    struct Press {
        double at;  // seconds after the first
        const char* item;
        const char* button;
        bool used;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
    };
    // The cool-down belongs to the weapon used last: 1 s after a swing, 2 s after a shot, so the
    // bat is refused at 1.9 s and works at 2.05 s. A refused press must not start it again, or the
    // press at 1.05 s would fail after the one at 0.9 s.
    const Case cases[] = {
        {"the bat twice within a second", {{0, "bat", "bhit", true}, {0.9, "bat", "bhit", false}, {1.05, "bat", "bhit", true}}},
        {"the bat just after a shot",
         {{0, "crossbow", "chit", true}, {0.3, "bat", "bhit", false}, {1.9, "bat", "bhit", false}, {2.05, "bat", "bhit", true}}},
        {"the knife just after a swing", {{0, "bat", "bhit", true}, {0.5, "knife", "khit", false}, {1.05, "knife", "khit", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Armed s(c.presses.front().item);
        const double start = s.now();
        size_t expected = 0;
        for (const Press& p : c.presses) {
            s.run_until([&] { return s.now() >= start + p.at; }, 3.0);
            if (s.ray->movingObjName != p.item) s.hold(p.item);
            s.press(p.button);
            // A refused press adds nothing, so the first case expects 1, 1, then 2 weapon events.
            expected += p.used;
            EXPECT_EQ(s.events("weapon").size(), expected) << p.at << " s";
        }
    }
}

TEST(Weapons, TheTenthCarrotIsTheLastAndEachLosesItsStingAfterTwoSeconds) {
    Armed s("crossbow");
    const auto counter = [&] { return s.h.get<Text>("Player/Controls/AmmoText")->text; };
    EXPECT_EQ(counter(), "Carrot:10");
    // 2.05 s outlasts the crossbow's 2 s cool-down, so the eleventh press can fail only for want
    // of carrots.
    for (int shot = 1; shot <= 11; ++shot) {
        s.press("chit");
        s.run_for(2.05);
    }
    EXPECT_EQ(s.ray->carrots(), 0);
    EXPECT_EQ(s.created("carrot"), 10);
    EXPECT_EQ(s.sound_times("crossbowSwing").size(), 10u);
    s.step();
    EXPECT_EQ(counter(), "Carrot:0");
    // Each carrot flies 0.2 s after its press, is re-tagged 2 s later and gone 8 s after it flew.
    const auto& pe = s.events("projectile");
    ASSERT_GE(pe.size(), 3u);
    EXPECT_EQ(pe[0]->str("event"), "created");
    // The first retagged and first destroyed events are the first carrot's, since shots come over
    // 2 s apart and all carrots keep the same delays. The -1 marks a time not found yet and fails
    // the checks below if it stays.
    double created = pe[0]->time, retagged = -1, gone = -1;
    for (const TraceEvent* e : pe) {
        if (e->str("event") == "retagged" && retagged < 0) retagged = e->time;
        if (e->str("event") == "destroyed" && gone < 0) gone = e->time;
    }
    EXPECT_NEAR(retagged - created, 2.0, 2 * kDt);
    EXPECT_NEAR(gone - created, 8.0, 2 * kDt);
}

TEST(Weapons, ACarrotKnocksTheHunterDownWithinTwoSecondsButNotAfter) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "a carrot lying 2.5 s" : "a carrot in flight");
        Armed s("crossbow", late ? 0.0f : 6.0f);
        s.press("chit");
        if (late) {
            s.run_for(2.5);
            Object* carrot = nullptr;
            // An object awaiting destruction can still be in the list, so it is passed over.
            for (const auto& o : s.h.world().objects())
                if (o->name() == "Carrot" && !o->destroy_pending()) carrot = o.get();
            ASSERT_NE(carrot, nullptr);
            EXPECT_EQ(carrot->tag(), "Finish");
            // The hunter walks into it where it lies.
            s.place_hunter(carrot->position() - Vec3(0, carrot->position().y, 0.6f), 0);
            // 30 steps of 0.04 m make 1.2 m: from 0.6 m south of the carrot, across it, to 0.6 m
            // beyond.
            for (int i = 0; i < 30; ++i) {
                s.body->translate({0, 0, 0.04f});
                s.step();
            }
            EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Empty);
        } else {
            // The carrot leaves after 0.2 s and covers 6 m at over 20 m/s in less than 0.3 s, so 1
            // s is ample.
            ASSERT_TRUE(s.run_until([&] { return s.hunter->myEnums == MorvekEnum::Fall; }, 1.0));
            EXPECT_FALSE(s.events("hunterHit").front()->flag("knife"));
            EXPECT_EQ(s.ray->movingObjName, "crossbow") << "a carrot costs nothing more";
        }
    }
}

TEST(Weapons, TheThrownKnifeEmptiesTheHandAndKnocksTheHunterDownForAMinute) {
    Armed s("knife", 4.0f);
    s.press("khit");
    EXPECT_EQ(s.ray->movingObjName, "knife") << "it leaves the hand 0.2 s after the press";
    s.run_for(0.2);
    EXPECT_EQ(s.ray->movingObjName, "");
    EXPECT_FALSE(s.h.find("Player/Camera/Hands/knifeHand")->active_self());
    EXPECT_FALSE(s.button("Drop")->active_self());
    // The hand and the Drop button are checked right after the throw, KnifeHit only after one more
    // frame.
    s.step();
    EXPECT_FALSE(s.button("KnifeHit")->active_self());
    EXPECT_EQ(s.created("knife"), 1);
    ASSERT_TRUE(s.run_until([&] { return s.hunter->myEnums == MorvekEnum::Fall; }, 1.0));
    EXPECT_TRUE(s.events("hunterHit").front()->flag("knife"));
    s.step(2);
    EXPECT_EQ(s.events("hunterDown").front()->num("seconds"), 60.0);
    // The hunter's own knife mesh is shown in place of the projectile, which is destroyed.
    EXPECT_TRUE(s.h.find("Hunter/Pelvis/Torso/KnifeMesh")->active_self());
    int destroyed = 0;
    for (const TraceEvent* e : s.events("projectile")) destroyed += e->str("event") == "destroyed";
    EXPECT_EQ(destroyed, 1) << "the knife is gone into the hunter";
    int pickable = 0;
    for (const auto& o : s.h.world().objects())
        pickable += !o->destroy_pending() && o->get_component<Obj>() && o->get_component<Obj>()->objName == "knife";
    EXPECT_EQ(pickable, 1) << "only the table's own knife can be taken";
}

TEST(Weapons, AMissedKnifeLeavesTheHunterOpenToAKnifeHitForThreeSecondsAndIsNeverPickedUp) {
    Armed s("knife");
    s.press("khit");
    s.run_for(0.25);
    EXPECT_FALSE(s.hunter->knifeCut);
    s.run_for(2.9);  // 3.15 s after the press: 2.95 s after the throw
    EXPECT_FALSE(s.hunter->knifeCut);
    // Now about 3.05 s after the throw, just past the three seconds.
    s.run_for(0.1);
    EXPECT_TRUE(s.hunter->knifeCut);
    for (const auto& o : s.h.world().objects()) {
        if (o->compare_tag("bullet")) {
            EXPECT_EQ(o->get_component<Obj>(), nullptr);
        }
    }
}

// The throw comes 0.2 s after the press, and what the hand holds at that moment decides it. A
// throw that never happens must also leave knifeCut true, or the next bat hit would count as a
// knife's.
TEST(Weapons, AKnifeLetGoOfBeforeItsThrowStaysWhereItWent) {
    struct Case {
        const char* what;
        std::function<void(Armed&)> meanwhile;
        const char* held;  // after the throw's moment
    };
    const Case cases[] = {
        {"swapped for the pliers", [](Armed& s) { s.hold("pliers"); }, "pliers"},
        {"dropped", [](Armed& s) { s.press("drop"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Armed s("knife");
        s.press("khit");
        c.meanwhile(s);
        s.run_for(0.3);
        EXPECT_EQ(s.created("knife"), 0) << "no throw";
        EXPECT_EQ(s.ray->movingObjName, c.held);
        EXPECT_TRUE(s.hunter->knifeCut);
        if (std::string(c.held) == "pliers") {
            EXPECT_TRUE(s.h.find("Player/Camera/Hands/pliersHand")->active_self()) << "still in the hand, still usable";
        } else {
            ASSERT_NE(s.ray->last_dropped(), nullptr) << "the dropped knife lies there, to be taken again";
            EXPECT_NE(s.ray->last_dropped()->get_component<Obj>(), nullptr);
        }
    }
}

TEST(Weapons, ABatPutAwayMidSwingComesBackWithItsHitBoxOff) {
    Armed s("bat");
    auto* box = s.h.get<BoxCollider>("Player/Camera/Hands/batHand");
    s.press("bhit");
    // The hit box is on for only part of a swing, so the drop has to wait for it; dropping earlier
    // would prove nothing.
    ASSERT_TRUE(s.run_until([&] { return box->enabled(); }, 0.3));
    s.press("drop");
    EXPECT_FALSE(box->enabled());
    // Lets the cool-down and the rest of the old swing pass. The hunter is then set 0.7 m ahead
    // and no button is pressed, so a fall could come only from a box left on.
    s.run_for(1.0);
    s.hold("bat");
    s.place_hunter({kLineX, 0, -5.3f}, 180);
    s.run_for(0.5);
    EXPECT_FALSE(box->enabled());
    EXPECT_NE(s.hunter->myEnums, MorvekEnum::Fall);
}

// Catches a launch whose speed depends on the frame's length: scaled by dt, it would come out
// twice as fast at 30 frames as at 60, far outside the 2 % allowed.
TEST(Weapons, ShotsFlyAsFastAtThirtyFramesASecondAsAtSixty) {
    float speed[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const float dt = k == 0 ? 1.0f / 60 : 1.0f / 30;
        Armed s("crossbow", 0.0f, dt);
        s.press("chit", dt);
        // The carrot flies at 0.2 s, so its speed is read about 0.1 s into the flight at both
        // rates.
        s.run_for(0.3, dt);
        for (const auto& o : s.h.world().objects())
            if (o->name() == "Carrot") speed[k] = glm::length(o->get_component<Rigidbody>()->velocity());
    }
    // Without this, two runs that found no carrot would compare 0 with 0 and pass.
    EXPECT_GT(speed[0], 20.0f);
    EXPECT_NEAR(speed[1], speed[0], speed[0] * 0.02f);
}

}  // namespace
}  // namespace ld::test
