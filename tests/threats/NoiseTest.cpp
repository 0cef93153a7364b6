/*
 * Checks how the hunter answers noises, both the drop of a carried item and a direct call of
 * GoSoundPosition. Each case builds its own HunterScene, lets a few frames pass, causes the noise
 * and then reads the recorded events next to the hunter's state, speed and goTrap. goTrap stays
 * true from the moment a noise is taken up until the pause at the end of the way is over, so it
 * tells investigating from patrolling. The pause lasts 6 s, and the checks look just before and
 * just after it.
 */
#include <gtest/gtest.h>

#include <set>

#include "HunterScene.h"
#include "platform/nav/NavMeshAgent.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

// Something at `at` that makes a noise.
Object& noise_at(HunterScene& s, Vec3 at, const char* name = "Noise") {
    // Only a name and a place are set, so creating it alerts nobody; the tests pass its address to
    // GoSoundPosition themselves.
    Object& o = s.h.world().create_object(name);
    o.set_position(at);
    return o;
}

TEST(HunterNoise, ADroppedItemBringsTheHunterWhoPausesThenPatrolsAgain) {
    HunterScene s;
    s.step(2);
    s.ray->movingObjName = "hammer";
    s.ray->TakeItem("hammer");
    s.h.press("drop");
    s.step();
    ASSERT_EQ(s.events("drop").size(), 1u);
    ASSERT_TRUE(s.events("drop").front()->flag("alert"));
    const double dropped = s.now();
    s.ray->hide = true;  // out of its sight, so it only hears
    // Only the newest destination counts, so a patrol point chosen before the noise does not
    // match. The 4.5 s limit leaves room past the 4 s expected below.
    ASSERT_TRUE(s.run_until([&] { return !s.events("hunterDestination").empty() &&
                                         s.events("hunterDestination").back()->str("cause") == "noise"; }, 4.5));
    EXPECT_NEAR(s.now() - dropped, 4.0, 2 * kDt);
    ASSERT_TRUE(s.run_until([&] { return !s.events("hunterNoise").empty(); }, 30.0));
    // The first hunterNoise event marks the arrival; the end of the pause is recorded under the
    // same type.
    const TraceEvent& stop = *s.events("hunterNoise").front();
    EXPECT_EQ(stop.str("cause"), "at the noise");
    EXPECT_LT(stop.num("distance"), 1.6);
    EXPECT_EQ(s.hunter->speed, Morvek::STOP_SPEED);
    bool logged = false;
    for (const TraceEvent* e : s.events("log")) logged = logged || e->str("message") == "trapDist <1.6f";
    EXPECT_TRUE(logged);
    // 5.9 s and then 0.2 s more straddle the end of the 6 s pause, which is counted from the
    // arrival.
    s.run_for(5.9);
    EXPECT_TRUE(s.hunter->goTrap) << "still standing at the noise";
    s.run_for(0.2);
    EXPECT_FALSE(s.hunter->goTrap);
    // Two frames let the patrol take over before the speed is read.
    s.step(2);
    EXPECT_NE(s.hunter->speed, Morvek::STOP_SPEED) << "back on its patrol";
}

TEST(HunterNoise, ANoiseEndsAChaseIsIgnoredWhileDownAndDuringATauntOnlyLasts) {
    struct Case {
        const char* what;
        MorvekEnum before;
        MorvekEnum after;
    };
    // Both states must turn to Idle, since neither a chase nor the wait after one may hold the
    // hunter back from the noise.
    for (const Case c : {Case{"chasing", MorvekEnum::Follow, MorvekEnum::Idle},
                         Case{"standing after a chase", MorvekEnum::Empty, MorvekEnum::Idle}}) {
        SCOPED_TRACE(c.what);
        HunterScene s;
        s.step(2);
        s.place_hunter({3, 0, -5}, 0, c.before);
        s.hunter->GoSoundPosition(&noise_at(s, {-4, 0, 5}));
        EXPECT_EQ(s.hunter->myEnums, c.after);
        EXPECT_TRUE(s.hunter->goTrap);
        EXPECT_NEAR(glm::distance(s.agent->destination(), Vec3(-4, 0, 5)), 0.0f, 1e-4f);
    }
    {
        SCOPED_TRACE("knocked down");
        HunterScene s;
        s.step(2);
        s.strike("bullet", s.body->position() + Vec3(0, 1.2f, -1));
        s.step();
        // Read after the fall and before the noise, so an equal value later shows that the noise
        // did not touch the agent.
        const Vec3 destination = s.agent->destination();
        s.hunter->GoSoundPosition(&noise_at(s, {-4, 0, 5}));
        EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Fall);
        EXPECT_FALSE(s.hunter->goTrap);
        EXPECT_EQ(s.agent->destination(), destination);
    }
    {
        SCOPED_TRACE("during a taunt");
        HunterScene s;
        // The hunter faces +Z with the player 5.6 m ahead on the same line, so it sees the player
        // and taunts almost at once.
        s.place_hunter({kLineX, 0, -6.6f}, 0, MorvekEnum::Idle);
        s.place_player({kLineX, 0, -1.0f});
        ASSERT_TRUE(s.run_until([&] { return !s.events("hunterTaunt").empty(); }, 0.2));
        // Ten frames in, the taunt is still running when the noise comes.
        s.step(10);
        s.hunter->GoSoundPosition(&noise_at(s, {-5, 0, 6}));
        EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Idle);
        // The result is not asserted here; the last state and its cause below tell whether the
        // wait ended as it should.
        s.run_until([&] { return s.hunter->myEnums == MorvekEnum::Follow; }, 3.5);
        EXPECT_EQ(s.states().back(), "Follow") << "the taunt's end still starts the chase";
        EXPECT_EQ(s.events("hunter").back()->str("cause"), "taunt ended");
    }
}

TEST(HunterNoise, AWalkingHunterKeepsItsSpeedAStandingOneDrawsOne) {
    std::set<float> drawn;
    HunterScene s;
    s.step(2);
    Object& noise = noise_at(s, {-4, 0, 5});
    // The standing speed is drawn at random, so it takes several rounds to see both results. If
    // the two were equally likely, 12 draws would all agree only once in 2048 runs.
    for (int i = 0; i < 12; ++i) {
        for (const float before : {Morvek::STOP_SPEED, Morvek::WALK_SPEED, Morvek::RUN_SPEED}) {
            // Set anew before every call, because a call from standing leaves the hunter with a
            // walking or running speed.
            s.hunter->speed = before;
            s.hunter->GoSoundPosition(&noise);
            if (before != Morvek::STOP_SPEED) {
                EXPECT_EQ(s.hunter->speed, before);
            } else {
                EXPECT_TRUE(s.hunter->speed == Morvek::WALK_SPEED || s.hunter->speed == Morvek::RUN_SPEED);
                drawn.insert(s.hunter->speed);
            }
        }
    }
    EXPECT_EQ(drawn.size(), 2u) << "both walking and running are drawn";
}

// A noise can lie where no path leads, or a chase can break in on the way. In each case the
// investigation must still end with its own cause, pause and return to patrol, or goTrap would
// stay set for good.
TEST(HunterNoise, AnInvestigationItCannotFinishEndsWhereTheWayEnds) {
    struct Case {
        const char* what;
        Vec3 noise;
        bool chase;  // it sees the player on the way and gives up the chase
        const char* ends;
    };
    const Case cases[] = {
        {"on top of the tall shelf", {5.6f, 2.25f, -4.5f}, false, "end of the path"},
        {"outside, beyond the east wall", {8.5f, 0, -3.0f}, false, "end of the path"},
        {"a chase given up on the way", {-4.0f, 0, 6.0f}, true, "chase given up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HunterScene s;
        s.step(2);
        s.ray->hide = true;
        s.hunter->GoSoundPosition(&noise_at(s, c.noise));
        if (c.chase) {
            // It chases the player a while, then loses it beyond 11 m.
            s.run_for(1.0);
            // The player is shown again and the chase forced by hand, so the case does not depend
            // on when the hunter would notice.
            s.ray->hide = false;
            s.hunter->myEnums = MorvekEnum::Follow;
            s.place_player({-5.5f, 2.0f, 10.5f});
        }
        ASSERT_TRUE(s.run_until([&] { return !s.events("hunterNoise").empty(); }, 30.0));
        EXPECT_EQ(s.events("hunterNoise").front()->str("cause"), c.ends);
        // The 6 s pause runs from the event just awaited; 0.2 s is slack.
        EXPECT_TRUE(s.run_until([&] { return !s.hunter->goTrap; }, 6.2)) << "patrolling again 6 s later";
        s.step(2);
        EXPECT_NE(s.hunter->speed, Morvek::STOP_SPEED);
    }
}

TEST(HunterNoise, ANewNoiseCancelsThePauseAndTrapOfTheOldOne) {
    HunterScene s;
    s.step(2);
    s.ray->hide = true;
    // Only 1 m away, so the hunter gets there soon and its pause begins.
    s.hunter->GoSoundPosition(&noise_at(s, s.body->position() + Vec3(-1, 0, 0)));
    ASSERT_TRUE(s.run_until([&] { return !s.events("hunterNoise").empty(); }, 5.0));
    // The second noise comes 1 s into the 6 s pause. The 5.5 s run after it ends 6.5 s after the
    // arrival, when the first return to patrol would have been due.
    s.run_for(1.0);
    s.hunter->GoSoundPosition(&noise_at(s, {-4.0f, 2.0f, 10.0f}, "Second"));  // up on the landing
    // Past the time the first noise's return to patrol was due.
    s.run_for(5.5);
    EXPECT_TRUE(s.hunter->goTrap) << "still on its way to the second noise";
    // -1 means no such event: neither the old pause nor the new one has ended.
    EXPECT_EQ(s.first("hunterNoise", "event", "over"), -1.0);
    EXPECT_EQ(s.events("hunterTrap").size(), 0u) << "the first noise's trap draw never came";
    // The pause had stopped the hunter, so the second noise must have given it a speed again.
    EXPECT_NE(s.hunter->speed, Morvek::STOP_SPEED);
}

}  // namespace
}  // namespace ld::test
