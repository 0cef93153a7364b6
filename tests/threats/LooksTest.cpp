/*
 * Checks what the player hears and sees of the hunter, plus the loadout that dresses it and the
 * spawner that moves an object to a drawn spot. Each test builds a HunterScene; those that need
 * other content change it through the edit callback, before the first step. Timing is read from
 * the trace, while costumes, parents and foot positions are read from the objects themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "HunterScene.h"
#include "menu/TakeObjectManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/nav/NavMeshAgent.h"
#include "player/PlayerRay.h"
#include "threats/Spawners.h"

namespace ld::test {
namespace {

TEST(HunterFootsteps, OneStepASecondWalkingTwoRunningNoneStandingOnItsOwnSource) {
    struct Case {
        float speed;
        double gap;  // seconds between steps; 0: silent
    };
    for (const Case c : {Case{Morvek::WALK_SPEED, 1.0}, Case{Morvek::RUN_SPEED, 0.5}, Case{Morvek::STOP_SPEED, 0}}) {
        SCOPED_TRACE(c.speed);
        HunterScene s;
        s.step();
        s.ray->hide = true;
        // Standing in Empty lets a running step finish, and clearing the trace afterwards keeps it
        // out of the count.
        s.place_hunter(s.body->position(), 0, MorvekEnum::Empty);
        s.run_for(1.2);  // any step begun before is played out
        s.h.clear_events();
        // Walking to a far noise it never reaches, at the speed given.
        s.hunter->myEnums = MorvekEnum::Idle;
        s.hunter->goTrap = true;
        s.hunter->setTrapWait = false;
        s.hunter->trapPos = {-5, 2, 10};
        // Set last, because place_hunter left the hunter at STOP_SPEED; in the standing case it
        // simply stays there.
        s.hunter->speed = c.speed;
        const double from = s.now();
        std::vector<double> steps;
        s.run_for(4.0);
        // Matches on the start of the clip name, so any clip that begins with hunterStep counts as
        // a step.
        for (const TraceEvent* e : s.events("sound"))
            if (e->str("clip").rfind("sfx/hunterStep", 0) == 0) {
                steps.push_back(e->time - from);
                EXPECT_EQ(e->str("source"), "Hunter") << "heard from where it walks";
            }
        if (c.gap == 0) {
            EXPECT_TRUE(steps.empty());
            continue;
        }
        // Four seconds hold at least three steps even at one a second, enough to compare two gaps
        // as well as the first beat.
        ASSERT_GE(steps.size(), 3u);
        EXPECT_NEAR(steps[0], c.gap, 3 * kDt) << "the first step comes one beat after it starts";
        for (size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(steps[i] - steps[i - 1], c.gap, 3 * kDt);
    }
}

TEST(HunterCostume, TheFirstChosenOfEachGroupIsWornAndTheUsualOutfitOtherwise) {
    struct Case {
        const char* what;
        std::vector<const char*> chosen;  // TakeObjectManager flags set
        std::vector<const char*> worn;    // costume objects shown
    };
    // Weapons and clothes fall back to a usual piece when none is chosen, but masks have no such
    // piece, so an unchosen mask group shows nothing. The flags are listed out of order on purpose
    // in some rows: scythe2 is named first, yet scythe is worn.
    const Case cases[] = {
        {"nothing chosen", {}, {"usualBat", "usualClots"}},
        {"scythe is tested before scythe2", {"scythe2", "scythe"}, {"scythe", "usualClots"}},
        {"the saw bat before all", {"batpink", "batsaw", "katana"}, {"batsaw", "usualClots"}},
        {"clothes and a mask", {"orangeclots", "greenclots", "foxmask", "tommymask"}, {"usualBat", "greenclots", "foxmask"}},
        {"a mask alone", {"jasonmask"}, {"usualBat", "usualClots", "jasonmask"}},
    };
    const char* all[] = {"batsaw", "scythe2", "scythe", "katana", "batred", "batgreen", "batpink", "usualBat",
                         "pinkclots", "greenclots", "orangeclots", "usualClots",
                         "jasonmask", "clownmask", "bullmask", "foxmask", "tommymask"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HunterScene s(1, [&](HunterScene& hs) {
            auto* loadout = hs.h.get<TakeObjectManager>("Loadout");
            const TypeInfo* type = loadout->type_info();
            // The flags are set by field name through the type's reflection data, so each name in
            // `chosen` must be a bool field of TakeObjectManager; the cast does not check it.
            for (const char* flag : c.chosen)
                *static_cast<bool*>(type->find_field(flag)->address(loadout)) = true;
        });
        s.step();
        for (const char* piece : all) {
            Object* o = nullptr;
            // Searches by name at any depth, but only below the hunter, so the test need not know
            // which limb carries a piece and an object of the same name elsewhere is not picked
            // up.
            for (const auto& obj : s.h.world().objects())
                if (obj->name() == piece && obj->is_descendant_of(*s.body)) o = obj.get();
            ASSERT_NE(o, nullptr) << piece;
            // Compared as strings, since comparing the two char pointers would compare addresses.
            const bool worn = std::find_if(c.worn.begin(), c.worn.end(),
                                           [&](const char* w) { return std::string(w) == piece; }) != c.worn.end();
            EXPECT_EQ(o->active_self(), worn) << piece;
        }
    }
}

TEST(HunterCostume, TheLoadoutIsTheFirstRegisteredOneAndOutlivesItsScene) {
    HunterScene s;
    s.step();
    TakeObjectManager* first = TakeObjectManager::Instance.get();
    ASSERT_EQ(first, s.h.get<TakeObjectManager>("Loadout"));
    EXPECT_TRUE(first->object().survives_scene_loads());
    first->TakeKatana();
    first->TakeBatSaw();
    first->TakePinkClots();
    first->TakeJasonMask();
    EXPECT_TRUE(first->batsaw);
    EXPECT_FALSE(first->katana) << "one weapon at a time";
    EXPECT_TRUE(first->pinkclots && first->jasonmask) << "the other groups keep theirs";
    Object& second = s.h.world().create_object("MenuAgain");
    second.add_component<TakeObjectManager>();
    s.step();
    EXPECT_EQ(TakeObjectManager::Instance.get(), first);
    // Despite its name it clears the weapon and the mask as well as the clothes.
    first->UsualClotsBTN();
    EXPECT_FALSE(first->batsaw || first->pinkclots || first->jasonmask);
}

TEST(Spawn, TheObjectGoesToADrawnSpotAfterASecondAndRidesAlongWithIt) {
    HunterScene s(7, [](HunterScene& hs) {
        World& w = hs.h.world();
        Object& thing = w.create_object("Thing");
        Object& spots = w.create_object("Spots");
        for (int i = 0; i < 3; ++i) {
            Object& spot = w.create_object("Spot" + std::to_string(i), &spots);
            spot.set_position({-5.0f + i, 1.0f, -2.0f});
            spot.set_rotation(euler_degrees(0, 30.0f * i, 0));
        }
        auto& sp = w.create_object("Shuffle").add_component<Spawners>();
        sp.spawnObj = &thing;
        // The candidate spots are the children of Spots, which is why the drawn one is recognised
        // below by its parent and not by a fixed name.
        for (Object* c : spots.children()) sp.spawnPos.emplace_back(c);
    });
    Object* thing = s.h.find("Thing");
    // The draw is due at 1 s: nothing has moved at 0.95 s, and by 1.05 s it has happened once.
    s.run_for(0.95);
    EXPECT_EQ(thing->parent(), nullptr);
    s.run_for(0.1);
    ASSERT_EQ(s.events("spawn").size(), 1u);
    Object* spot = thing->parent();
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->parent(), s.h.find("Spots"));
    EXPECT_LT(glm::distance(thing->position(), spot->position()), 1e-4f);
    // Moving the spot shows that the object was parented to it and not merely placed there.
    spot->translate({0, 0, 3});
    EXPECT_LT(glm::distance(thing->position(), spot->position()), 1e-4f);
    s.run_for(1.0);
    EXPECT_FALSE(s.h.get<Spawners>("Shuffle")->enabled());
}

// How fast a foot moves back under the body while it is planted (its sole at the lowest it gets,
// within 2 cm), over one stride: the speed the body must move at for the feet not to slide.
float planted_foot_speed(HunterScene& s, const char* state, float cycle) {
    auto* anim = s.body->get_component<Animator>();
    // Both flags are written each time, so a run measured after a walk does not keep the walk
    // flag.
    anim->set_bool("walk", std::string(state) == "Walk");
    anim->set_bool("run", std::string(state) == "Run");
    anim->play(state);
    Object* legs[2] = {s.h.find("Hunter/Pelvis/UpperLegL/LowerLegL"), s.h.find("Hunter/Pelvis/UpperLegR/LowerLegR")};
    // The sole is a point 0.47 m down the lower leg and 0.04 m forward, given in the body's own
    // space, so that only the foot's motion relative to the body is measured.
    const auto sole = [&](Object* leg) { return s.body->inverse_transform_point(leg->transform_point({0, -0.47f, 0.04f})); };
    struct Sample {
        float y, speed;
    };
    std::vector<Sample> samples;
    const float dt = 1.0f / 120;
    Vec3 last[2] = {sole(legs[0]), sole(legs[1])};
    for (float t = 0; t < cycle; t += dt) {
        s.step(1, dt);
        for (int k = 0; k < 2; ++k) {
            const Vec3 now = sole(legs[k]);
            // Forward is +Z, so a foot going back gives a positive speed: 0.01 m in one 1/120 s
            // step is 1.2 m/s.
            samples.push_back({now.y, (last[k].z - now.z) / dt});
            last[k] = now;
        }
    }
    float lowest = 99.0f;
    for (const Sample& x : samples) lowest = std::min(lowest, x.y);
    std::vector<float> planted;
    for (const Sample& x : samples)
        if (x.y < lowest + 0.02f) planted.push_back(x.speed);
    std::sort(planted.begin(), planted.end());
    // The median, so a few samples from the foot landing or lifting do not shift the result; with
    // an even count it takes the upper of the middle two, such as index 5 of 10.
    return planted.empty() ? 0.0f : planted[planted.size() / 2];
}

TEST(HunterAnimation, ThePlantedFootMovesBackAtTheWalkingAndTheRunningSpeed) {
    HunterScene s;
    s.step();
    // With the hunter and its agent off, neither can change the animation flags or move the body
    // while the clips are measured.
    s.hunter->set_enabled(false);  // the clips alone
    s.agent->set_enabled(false);
    s.step(2);
    // The cycle lengths are one stride of each clip, in seconds; the walk is measured completely
    // before the run begins.
    const float walk = planted_foot_speed(s, "Walk", 1.0f), run = planted_foot_speed(s, "Run", 0.72f);
    EXPECT_NEAR(walk, Morvek::WALK_SPEED, 0.15f);
    EXPECT_NEAR(run, Morvek::RUN_SPEED, 0.2f);
}

}  // namespace
}  // namespace ld::test
