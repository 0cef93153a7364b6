/*
 * Checks what a blow does to the hunter: it falls at once, stays down for its full time and wakes
 * at its start point. The tests strike through HunterScene, then let game time run to just short
 * of a deadline and just past it, reading the hunter's state and the trace on each side. The
 * player is mostly marked hidden, so that seeing it does not disturb the timing.
 */
#include <gtest/gtest.h>

#include "HunterScene.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

// Standing means that the colliders on the hunter's own object are on and those on its limbs are
// off, that no body is left to physics, and that the animator drives the pose. A single part still
// in its fallen setup makes this false.
bool upright(HunterScene& s) {
    for (Collider* c : s.body->get_components_in_children<Collider>(true))
        if ((&c->object() == s.body) != c->enabled()) return false;
    for (Rigidbody* b : s.body->get_components_in_children<Rigidbody>(true))
        if (!b->is_kinematic) return false;
    return s.body->get_component<Animator>()->enabled();
}

TEST(HunterKnockDown, ItLiesThirtySecondsOrSixtyAfterTheKnifeThenWakesAtItsStart) {
    for (const bool knife : {false, true}) {
        SCOPED_TRACE(knife ? "knife" : "carrot");
        HunterScene s;
        s.step();
        s.ray->hide = true;
        s.place_hunter({kLineX, 0, 2.0f}, 0, MorvekEnum::Idle);
        s.step(2);
        // A cleared knifeCut when the blow lands is what makes it a knife's; the fall sets the
        // flag again, as checked below.
        if (knife) s.hunter->knifeCut = false;  // within 3 s of a throw
        s.strike("bullet", s.body->position() + Vec3(0, 1.2f, -1));
        const double struck = s.now();
        EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Fall);
        EXPECT_FALSE(upright(s));
        s.step();
        ASSERT_EQ(s.events("hunterDown").size(), 1u);
        const double down = knife ? 60.0 : 30.0;
        EXPECT_EQ(s.events("hunterDown").front()->num("seconds"), down);
        EXPECT_EQ(s.h.find("Hunter/Pelvis/Torso/KnifeMesh")->active_self(), knife);
        EXPECT_TRUE(s.hunter->knifeCut);
        EXPECT_EQ(s.sound_times("monsterDie").size(), 1u);
        // Stops 0.1 s short of the wake-up, at 29.9 s or 59.9 s after the blow; the 0.2 s that
        // follow carry it just past. The limit is counted from now, so it cannot cut the wait
        // short.
        s.run_until([&] { return s.now() >= struck + down - 0.1; }, down);
        EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Fall);
        s.run_for(0.2);
        EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Idle);
        EXPECT_TRUE(upright(s));
        EXPECT_LT(glm::distance(s.body->position(), s.h.find("HunterStart")->position()), 0.05f)
            << "wherever it fell";
        const Object* pelvis = s.h.find("Hunter/Pelvis");
        EXPECT_LT(glm::distance(pelvis->local_position(), Vec3(0, 1, 0)), 0.02f) << "standing in its own shape";
        s.step(2);
        EXPECT_NE(s.hunter->speed, Morvek::STOP_SPEED) << "patrolling again";
        EXPECT_EQ(s.h.find("Hunter/Pelvis/Torso/KnifeMesh")->active_self(), knife) << "until the next day";
    }
}

TEST(HunterKnockDown, OnlyTheWakeUpLiftsItWhateverWasPending) {
    struct Case {
        const char* what;
        std::function<void(HunterScene&)> before;
    };
    const Case cases[] = {
        {"a chase just given up", [](HunterScene& s) { s.hunter->invoke(&Morvek::GoIdleEnum, 1.0); }},
        {"standing at a noise", [](HunterScene& s) {
             s.hunter->goTrap = true;
             s.hunter->trapPos = s.body->position();
             s.step();  // it stops there: its trap in 2 s, its patrol in 6 s
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HunterScene s;
        // Gives the hunter something to lay, so that the absence of a trap later comes from the
        // fall and not from an empty slot.
        s.hunter->trap = s.h.add_template("test_trap", R"({"name": "Trap"})");
        s.step();
        s.place_hunter({kLineX, 0, -6.5f}, 0, MorvekEnum::Idle);
        s.step();
        // Leaves a timer running at the moment of the blow. The longest is 6 s, so the 10 s run
        // below outlasts them all.
        c.before(s);
        s.strike("bullet", s.body->position() + Vec3(0, 1.2f, -1));
        // The player walks in front of it: nothing rouses it.
        s.place_player({kLineX, 0, -4.0f});
        s.run_for(10.0, 1.0f / 30);
        EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Fall);
        EXPECT_TRUE(s.events("hunterTrap").empty()) << "no trap from the fallen body";
        EXPECT_TRUE(s.events("hunterCapture").empty());
        // Brings the total to 29.8 s, still inside the 30 s that a blow without the knife costs.
        s.run_for(19.8, 1.0f / 30);
        EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Fall);
        EXPECT_EQ(s.events("hunterWakeUp").size(), 0u);
    }
}

TEST(HunterKnockDown, ANewDayLiftsItAtOnceAndNoStaleWakeUpFollows) {
    HunterScene s;
    s.step();
    s.ray->hide = true;
    s.strike("bullet", s.body->position() + Vec3(0, 1.2f, -1));
    s.run_for(5.0);
    s.hunter->Init();
    EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Idle);
    EXPECT_TRUE(upright(s));
    EXPECT_LT(glm::distance(s.body->position(), s.h.find("HunterStart")->position()), 0.05f);
    EXPECT_EQ(s.events("hunterWakeUp").size(), 1u);
    // The blow's own wake-up was due 30 s after it, and 5 s had passed before Init, so this run
    // reaches 35 s and goes well beyond that moment.
    s.run_for(30.0, 1.0f / 30);
    EXPECT_EQ(s.events("hunterWakeUp").size(), 1u) << "the old wake-up does not teleport it again";
}

TEST(HunterKnockDown, AHitAlreadyDownIsHeardThroughItsLimbsButSchedulesNoSecondWakeUp) {
    HunterScene s;
    s.step();
    s.ray->hide = true;
    s.strike("bullet", s.body->position() + Vec3(0, 1.2f, -1));
    s.run_for(3.0);
    // A carrot shot into the lying body.
    Object* carrot = s.h.world().instantiate(*s.ray->bullet, s.h.find("Hunter/Pelvis/Torso")->position() + Vec3(0, 1.0f, 0),
                                             euler_degrees(90, 0, 0));
    // Sent down from 1 m above the torso as a real body, unlike strike(), so the hit has to arrive
    // through the limb's collider and physics.
    carrot->get_component<Rigidbody>()->set_velocity({0, -8, 0});
    s.run_for(1.0);
    ASSERT_EQ(s.events("hunterHit").size(), 2u);
    EXPECT_TRUE(s.events("hunterHit").back()->flag("down"));
    EXPECT_EQ(s.events("hunterDown").size(), 1u);
    EXPECT_EQ(s.sound_times("monsterDie").size(), 2u);
}

}  // namespace
}  // namespace ld::test
