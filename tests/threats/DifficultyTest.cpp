#include <gtest/gtest.h>

#include <cmath>

#include "HunterScene.h"
#include "flow/Settings.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

void choose(HunterScene& s, Difficulty d) {
    s.h.world().service<Settings>().set(Settings::Id::Difficulty, static_cast<float>(d));
}

// Feet `distance` m from the hunter's feet as it measures it (to the capsule's centre, 0.95 m up).
Vec3 ahead(Vec3 from, float distance) {
    return from + Vec3(0, 0, std::sqrt(distance * distance - 0.95f * 0.95f));
}

// The same chase, seen at 6 m down the hall and run at: Normal catches the player; Safe never
// starts a capture (it does not heed the player at all); Gentle catches too, but walking, after a
// longer taunt.
TEST(HunterDifficulty, TheSameChaseCapturesOnNormalAndGentleAndNeverOnSafe) {
    const struct {
        Difficulty difficulty;
        bool captured;
        float chase_speed;
    } cases[] = {
        {Difficulty::Normal, true, Morvek::RUN_SPEED},
        {Difficulty::Gentle, true, Morvek::WALK_SPEED},
        {Difficulty::Safe, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.difficulty));
        HunterScene s;
        choose(s, c.difficulty);
        const Vec3 south{kLineX, 0, -6.6f};
        s.place_hunter(south, 0, MorvekEnum::Idle);
        s.place_player(ahead(south, 6.0f));
        s.run_for(10.0);
        EXPECT_EQ(!s.events("hunterCapture").empty(), c.captured);
        if (!c.captured) {
            EXPECT_TRUE(s.events("hunterTaunt").empty());
            EXPECT_LT(s.first("hunter", "state", "Follow"), 0.0) << "never chases";
            continue;
        }
        ASSERT_FALSE(s.events("hunterTaunt").empty());
        const double hold = s.events("hunterTaunt").front()->num("seconds");
        const int taunt = static_cast<int>(s.events("hunterTaunt").front()->num("taunt"));
        const double usual = taunt == 3 ? 3.0 : 2.0;
        EXPECT_DOUBLE_EQ(hold, c.difficulty == Difficulty::Gentle ? usual + 2.0 : usual);
        bool chased = false;
        for (const TraceEvent* e : s.events("hunterSpeed"))
            if (e->str("cause") == "chase") {
                chased = true;
                EXPECT_FLOAT_EQ(static_cast<float>(e->num("speed")), c.chase_speed);
            }
        EXPECT_TRUE(chased);
    }
}

// Made safe in the middle of a chase, the hunter gives up as if it had lost the player, and even
// close enough to strike it keeps its attack; a noise still brings it.
TEST(HunterDifficulty, ASafeHunterGivesUpAChaseAndStillComesToNoises) {
    HunterScene s;
    const Vec3 south{kLineX, 0, -6.6f};
    s.place_hunter(south, 0);
    s.place_player(ahead(south, 1.5f));
    s.step(2);
    choose(s, Difficulty::Safe);
    s.hunter->myEnums = MorvekEnum::Follow;
    s.step();
    EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Empty);
    EXPECT_TRUE(s.hunter->attackPlayer);
    s.run_for(5.0);
    EXPECT_TRUE(s.events("hunterCapture").empty());
    EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Idle);
    // A capture asked for all the same is refused.
    s.hunter->start_sequence(s.hunter->AttackPlayer(), "AttackPlayer");
    s.step(2);
    ASSERT_EQ(s.events("hunterCapture").size(), 1u);
    EXPECT_EQ(s.events("hunterCapture").front()->str("refused"), "safe");
    s.hunter->GoSoundPosition(s.h.find("Player"));
    EXPECT_TRUE(s.hunter->goTrap);
    EXPECT_NE(s.hunter->speed, Morvek::STOP_SPEED) << "it walks to the noise";
}

TEST(HunterDifficulty, GentleSeesSevenMetresNormalTenAndAHalf) {
    const struct {
        Difficulty difficulty;
        float distance;
        bool seen;
    } cases[] = {
        {Difficulty::Normal, 8.5f, true},
        {Difficulty::Gentle, 8.5f, false},
        {Difficulty::Gentle, 6.8f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.difficulty) << " at " << c.distance << " m");
        HunterScene s;
        choose(s, c.difficulty);
        const Vec3 south{kLineX, 0, -6.6f};
        s.place_hunter(south, 0);
        s.place_player(ahead(south, c.distance));
        s.step(3);
        EXPECT_EQ(s.hunter->canSeePlayer, c.seen);
    }
}

// With the jump scares off the taunts sound at a third; on (the default) as loud as ever.
TEST(HunterDifficulty, JumpScaresOffMakeTheTauntsQuieter) {
    for (const bool scares : {true, false}) {
        HunterScene s;
        s.h.world().service<Settings>().set(Settings::Id::JumpScares, scares ? 1.0f : 0.0f);
        const Vec3 south{kLineX, 0, -6.6f};
        s.place_hunter(south, 0, MorvekEnum::Idle);
        s.place_player(ahead(south, 5.0f));
        ASSERT_TRUE(s.run_until([&] { return !s.events("hunterTaunt").empty(); }, 0.5));
        s.step(2);
        const char* clips[] = {"", "sfx/taunt1", "sfx/scream", "sfx/taunt3"};
        const std::string clip = clips[static_cast<int>(s.events("hunterTaunt").front()->num("taunt"))];
        int heard = 0;
        for (const TraceEvent* e : s.events("sound"))
            if (e->str("clip") == clip) {
                ++heard;
                EXPECT_FLOAT_EQ(static_cast<float>(e->num("scale")), scares ? 1.0f : Settings::kQuietScare);
            }
        EXPECT_EQ(heard, 1);
    }
}

}  // namespace
}  // namespace ld::test
