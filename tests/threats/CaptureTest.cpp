/*
 * Plays the hunter's capture of the player, and the knock-down of the hunter, against the game
 * clock. Most tests put the hunter in Follow within two metres of the player, take the first
 * hunterCapture event as time zero and check cameras, sounds and state at offsets from it. The
 * capture's four events end 2.5 s in, and the day cycle resets the world 2 s later; the lengths of
 * the runs are chosen around those two moments.
 */
#include <gtest/gtest.h>

#include "HunterScene.h"
#include "flow/GameManager.h"
#include "platform/ui/Text.h"
#include "platform/render/Camera.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

// One moment of the capture and what must hold then: the `_shown` flags and `blood` are about
// objects being active, `normal` and `dead_on` about Camera components being enabled.
struct Beat {
    double at;  // after the attack began
    bool motor, normal, dead_shown, dead_on, fall_shown, blood;
};

// Runs the same capture twice, the second time with the hunter struck down on the way, and expects
// identical beats: once begun, the capture does not depend on the hunter staying on its feet.
TEST(HunterCapture, TheControlsGoThenTheCamerasTheBloodAndTheItemOnTheFixedBeats) {
    for (const bool struck : {false, true}) {
        SCOPED_TRACE(struck ? "knocked down half a second in" : "undisturbed");
        HunterScene s;
        s.step();
        s.ray->movingObjName = "hammer";
        // Something must be in the hand for the drop checked at the end.
        s.ray->TakeItem("hammer");
        // Heading 180 faces down -z, towards the player 1.8 m away.
        s.place_hunter({kLineX, 0, -4.2f}, 180, MorvekEnum::Follow);
        s.place_player({kLineX, 0, -6.0f});
        ASSERT_TRUE(s.run_until([&] { return !s.events("hunterCapture").empty(); }, 0.2));
        const double began = s.events("hunterCapture").front()->time;
        EXPECT_FALSE(s.hunter->attackPlayer);
        EXPECT_EQ(s.hunter->speed, Morvek::STOP_SPEED);
        const auto camera_on = [&](const char* path) { return s.h.get<Camera>(path)->enabled(); };
        const auto shown = [&](const char* path) { return s.h.find(path)->active_self(); };
        // The samples sit 0.05 s either side of the changes: the view passes from DeadCam to
        // FallCam at 1.0 s and the blood appears at 1.5 s. DeadCam's object stays active after its
        // camera is switched off.
        const Beat beats[] = {
            {0.05, false, false, true, true, false, false},  {0.95, false, false, true, true, false, false},
            {1.05, false, false, true, false, true, false},  {1.45, false, false, true, false, true, false},
            {1.55, false, false, true, false, true, true},
        };
        for (const Beat& b : beats) {
            s.run_until([&] { return s.now() >= began + b.at; }, 2.0);
            // First true at the 0.95 s beat, as the one before is at 0.05 s. At later beats the
            // Fall state prevents a second blow.
            if (struck && s.now() >= began + 0.5 && s.hunter->myEnums != MorvekEnum::Fall)
                s.strike("bullet", s.body->position() + Vec3(0, 1.2f, -1));
            SCOPED_TRACE(testing::Message() << b.at << " s in");
            EXPECT_EQ(s.fpc->enabled(), b.motor);
            EXPECT_EQ(camera_on("Player/Camera"), b.normal);
            EXPECT_EQ(shown("Player/DeadCam"), b.dead_shown);
            EXPECT_EQ(camera_on("Player/DeadCam"), b.dead_on);
            EXPECT_EQ(shown("Player/FallCam"), b.fall_shown);
            EXPECT_EQ(shown("GameUI/BloodScreen"), b.blood);
        }
        EXPECT_EQ(s.ray->movingObjName, "") << "the held item is dropped";
        ASSERT_EQ(s.events("drop").size(), 1u);
        EXPECT_FALSE(s.events("drop").front()->flag("alert")) << "without a noise";
        // From the last beat at 1.55 s this reaches about 2.65 s, past the fourth and last capture
        // event at 2.5 s.
        s.run_for(1.1);
        ASSERT_EQ(s.events("hunterCapture").size(), 4u);
        EXPECT_NEAR(s.events("hunterCapture").back()->time - began, 2.5, 2 * kDt);
        const auto chase = s.sound_times("chase"), hit = s.sound_times("hit");
        ASSERT_EQ(chase.size(), 1u);
        ASSERT_EQ(hit.size(), 1u);
        EXPECT_NEAR(chase[0] - began, 0.0, 2 * kDt);
        EXPECT_NEAR(hit[0] - began, 1.5, 2 * kDt);
    }
}

TEST(HunterCapture, OneAttackADay) {
    HunterScene s;
    s.step();
    s.place_hunter({kLineX, 0, -4.2f}, 180, MorvekEnum::Follow);
    s.place_player({kLineX, 0, -6.0f});
    // Long enough for all four capture events. With the further second below, the test still ends
    // before the world reset 4.5 s after the capture began, which would give the attack back by
    // itself.
    s.run_for(3.0);
    // Put back on the chase by hand, so that the spent attackPlayer is what must hold it off.
    s.hunter->myEnums = MorvekEnum::Follow;
    s.run_for(1.0);
    EXPECT_EQ(s.events("hunterCapture").size(), 4u) << "no second capture the same day";
    // Init() restores the attack, as the new day needs.
    s.hunter->Init();
    EXPECT_TRUE(s.hunter->attackPlayer);
}

}  // namespace
}  // namespace ld::test

namespace ld::test {
namespace {

TEST(HunterCapture, TheDayEndsAndTheNextBeginsWithTheHunterBackAtItsStart) {
    HunterScene s;
    s.step();
    GameManager* day = GameManager::Instance.get();
    ASSERT_NE(day, nullptr);
    const int before = day->day;
    s.place_hunter({kLineX, 0, -4.2f}, 180, MorvekEnum::Follow);
    s.place_player({kLineX, 0, -6.0f});
    ASSERT_TRUE(s.run_until([&] { return !s.events("hunterCapture").empty(); }, 0.2));
    const double began = s.events("hunterCapture").front()->time;
    EXPECT_TRUE(day->playerisDead);
    // The reset is due at 2.5 + 2.0 = 4.5 s: 4.4 s is just before it, and the 0.2 s that follow
    // carry the clock just beyond.
    s.run_until([&] { return s.now() >= began + 4.4; }, 5.0);
    EXPECT_FALSE(s.hunter->attackPlayer) << "not yet the new day";
    s.run_for(0.2);
    // The day cycle's world reset, 2 s into its restart (2.5 s after the capture began).
    EXPECT_TRUE(s.hunter->attackPlayer);
    EXPECT_FALSE(day->playerisDead);
    EXPECT_EQ(day->day, before + 1);
    EXPECT_LT(glm::distance(s.body->position(), s.h.find("HunterStart")->position()), 0.1f);
    EXPECT_LT(glm::distance(s.player->position(), s.h.find("SpawnPoint")->position()), 0.1f);
    EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Idle);
}

TEST(HunterCapture, ACaptureWaitsItsTurnAtTheDeathGateAndWeaponsRestWhileThePlayerDies) {
    HunterScene s;
    s.step();
    GameManager* day = GameManager::Instance.get();
    // Taking the gate first means the hunter's own request must be turned down.
    ASSERT_TRUE(day->RequestDeath("gas"));  // the player is already dying of something else
    s.ray->movingObjName = "bat";
    s.ray->TakeItem("bat");
    s.run_for(1.2);
    // The press lasts for the single frame stepped next, so a swing would have to show up in the
    // trace right after it.
    s.h.press("bhit");
    s.step();
    EXPECT_TRUE(s.events("weapon").empty()) << "no swing while dead";
    s.place_hunter({kLineX, 0, -4.5f}, 180, MorvekEnum::Follow);
    s.place_player({kLineX, 0, -6.0f});
    s.step(3);
    ASSERT_FALSE(s.events("hunterCapture").empty());
    EXPECT_EQ(s.events("hunterCapture").front()->str("refused"), "death gate");
    // Several frames have run, so every event is checked, not just the first: none may carry a
    // later step's number.
    for (const TraceEvent* e : s.events("hunterCapture")) EXPECT_EQ(e->num("step"), 0.0) << "no capture step ran";
    // A refused capture does not use up the day's attack.
    EXPECT_TRUE(s.hunter->attackPlayer) << "it keeps its attack";
}

TEST(HunterKnockDownLine, TheUnconsciousLineShowsTwoSecondsAfterTheBlowForSixSeconds) {
    for (const bool knife : {false, true}) {
        HunterScene s;
        s.step();
        s.ray->hide = true;
        s.run_for(7.0);  // past the opening thought, which has the line to itself until 6.7 s
        // With knifeCut cleared before the blow, the line must say 60 seconds instead of 30.
        if (knife) s.hunter->knifeCut = false;
        s.strike("bullet", s.body->position() + Vec3(0, 1.2f, -1));
        const double struck = s.now();
        Object* line = s.h.find("GameUI/InfoLine");
        const std::string expected =
            std::string("Vazar will be unconscious for ") + (knife ? "60" : "30") + " seconds.";
        // Each pair brackets an edge: the line appears 2 s after the blow and goes at 2 + 6 = 8 s.
        for (const auto& [at, shown] : {std::pair{1.95, false}, std::pair{2.1, true}, std::pair{7.9, true},
                                        std::pair{8.15, false}}) {
            s.run_until([&] { return s.now() >= struck + at; }, 9.0);
            SCOPED_TRACE(testing::Message() << at << " s after the blow");
            EXPECT_EQ(line->active_in_scene(), shown);
            if (shown) {
                EXPECT_EQ(s.h.get<Text>("GameUI/InfoLine")->text, expected);
            }
        }
    }
}

}  // namespace
}  // namespace ld::test
