#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "support/Game.h"
#include "flow/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

float fade_alpha(Game& g) { return g.h.get<Image>("GameUI/Faded")->color.a; }

// Black for a second while the day's sound plays, the banner "Day 1" for two seconds, and the
// opening thought from 4 s to 6.7 s.
TEST(DayCycle, TheOpeningOfTheFirstDay) {
    Game g;
    ASSERT_NE(g.gm, nullptr);
    const double t = g.started;
    EXPECT_EQ(g.gm->day, 1);
    EXPECT_TRUE(g.active("GameUI/BlackPanel"));
    EXPECT_FALSE(g.active("GameUI/DayTextPanel"));
    EXPECT_EQ(g.h.get<Text>("GameUI/DayTextPanel/DayText")->text, "Day 1");
    g.until(t + 7.5);
    EXPECT_TRUE(at_edge(g.sound("sfx/dayEffect", t), t + Game::kDt));
    EXPECT_TRUE(at_edge(g.switched("GameUI/BlackPanel", false, t), t + 1.0));
    EXPECT_TRUE(at_edge(g.switched("GameUI/DayTextPanel", true, t), t + 1.0));
    EXPECT_TRUE(at_edge(g.switched("GameUI/DayTextPanel", false, t), t + 3.0));
    EXPECT_TRUE(at_edge(g.switched("GameUI/InfoLine", true, t), t + 4.0));
    EXPECT_TRUE(at_edge(g.switched("GameUI/InfoLine", false, t), t + 6.7));
    EXPECT_EQ(g.first("text", t, [](const TraceEvent& e) { return e.str("text") == "I Have to get out of here"; }),
              g.switched("GameUI/InfoLine", true, t));
}

// A death: the capture's views and blood, then the day's end on its timeline, from the day
// before: the banner, the blood about the house, and everything the world reset puts back.
TEST(DayCycle, ADeathEndsTheDayAndTheNextBeginsOnItsTimeline) {
    struct Case {
        int day;
        const char* banner;
        bool house_blood;
    };
    for (const Case c : {Case{1, "Day 2", false}, Case{4, "Day 5", true}, Case{6, "Last Day", true}}) {
        SCOPED_TRACE(c.banner);
        Game g;
        g.until(g.started + 3.5);
        g.gm->day = c.day;
        g.h.find("Player")->set_position({4.0f, 0.95f, 2.0f});
        const double asked = g.now();
        const double t0 = g.die();
        ASSERT_GT(t0, 0.0);
        EXPECT_TRUE(at_edge(t0, asked + 2.5));
        EXPECT_TRUE(at_edge(g.switched("Player/DeadCam", true, asked), asked));
        EXPECT_TRUE(at_edge(g.switched("Player/FallCam", true, asked), asked + 1.0));
        EXPECT_TRUE(at_edge(g.switched("GameUI/BloodScreen", true, asked), asked + 1.5));
        EXPECT_FALSE(g.h.get<FirstPersonController>("Player")->enabled());

        // Dead until the world reset at 2 s, then back at the spawn point with everything on.
        g.until(t0 + 1.95);
        EXPECT_TRUE(g.gm->playerisDead);
        EXPECT_GT(fade_alpha(g), 0.9f) << "the view is black by the reset";
        g.until(t0 + 2.05);
        EXPECT_FALSE(g.gm->playerisDead);
        const Vec3 at = g.h.find("Player")->position(), spawn = g.h.find("SpawnPoint")->position();
        EXPECT_LT(glm::distance(Vec2(at.x, at.z), Vec2(spawn.x, spawn.z)), 1e-3f);
        EXPECT_NEAR(at.y, spawn.y, 0.05f) << "settling on the floor";
        EXPECT_TRUE(g.h.get<FirstPersonController>("Player")->enabled());
        EXPECT_TRUE(g.h.get<Camera>("Player/Camera")->enabled());
        EXPECT_FALSE(g.active("Player/DeadCam"));
        EXPECT_FALSE(g.active("Player/FallCam"));
        EXPECT_TRUE(g.h.get<Camera>("Player/DeadCam")->enabled());
        EXPECT_FALSE(g.active("GameUI/BloodScreen"));

        g.until(t0 + 8.5);
        EXPECT_TRUE(at_edge(g.first("ad", t0, [](const TraceEvent& e) { return e.str("event") == "requested"; }),
                            t0 + 2.0));
        EXPECT_TRUE(at_edge(g.sound("sfx/dayEffect", t0 + 2.5), t0 + 4.0 + Game::kDt));
        EXPECT_TRUE(at_edge(g.switched("GameUI/DayTextPanel", true, t0), t0 + 5.0));
        EXPECT_TRUE(at_edge(g.switched("GameUI/DayTextPanel", false, t0), t0 + 6.9));
        EXPECT_TRUE(at_edge(g.first("fade", t0 + 3, [](const TraceEvent& e) { return !e.flag("open"); }), t0 + 7.0));
        EXPECT_TRUE(at_edge(g.switched("GameUI/Faded", false, t0), t0 + 8.0));
        EXPECT_EQ(g.h.get<Text>("GameUI/DayTextPanel/DayText")->text, c.banner);
        EXPECT_EQ(g.gm->day, c.day + 1);
        EXPECT_EQ(g.active("Game3Blood"), c.house_blood);
        EXPECT_EQ(fade_alpha(g), 0.0f);
        std::vector<int> steps;
        for (const TraceEvent* e : g.h.events("restart")) steps.push_back(static_cast<int>(e->num("step")));
        EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, c.day + 1 < 7 ? 4 : 5, 11, 12}));
    }
}

// The seventh day ends in one of the two endings, the game-over panel, and a fresh game at day 1.
// Over the whole ending nothing can be played: no movement, no second death, no second restart.
TEST(DayCycle, TheLastDayEndsInAnEndingAndTheGameStartsAgain) {
    bool seen[2] = {false, false};
    for (uint64_t seed = 1; seed <= 8 && !(seen[0] && seen[1]); ++seed) {
        SCOPED_TRACE(seed);
        Game g(seed);
        g.until(g.started + 3.5);
        g.gm->day = 7;
        const double t0 = g.die();
        g.until(t0 + 3.0);
        EXPECT_TRUE(g.gm->playerisDead) << "still dead after the world reset";
        EXPECT_FALSE(g.h.get<FirstPersonController>("Player")->enabled());
        EXPECT_FALSE(g.active("Player/Controls"));
        EXPECT_FALSE(g.h.get<PlayerRay>("Player")->enabled()) << "no key takes an item either";
        EXPECT_TRUE(call_operation(g.h.world(), "DayCycle", "GameManager.Die"));
        EXPECT_TRUE(call_operation(g.h.world(), "DayCycle", "GameManager.Restart_Game"));
        g.until(t0 + 19.9);
        EXPECT_TRUE(g.gm->playerisDead);
        EXPECT_FALSE(g.h.get<FirstPersonController>("Player")->enabled());
        EXPECT_EQ(g.gm->day, 8);
        EXPECT_EQ(g.h.events("death").back()->str("reason"), "dying");
        EXPECT_GT(g.first("restart", t0 + 3, [](const TraceEvent& e) { return e.flag("ignored"); }), 0.0);

        const bool first = g.active("EndScene1");
        seen[first ? 0 : 1] = true;
        EXPECT_NE(first, g.active("EndScene2")) << "one ending";
        const std::string ending = first ? "EndScene1" : "EndScene2";
        EXPECT_TRUE(at_edge(g.switched(ending, true, t0), t0 + 4.0));
        EXPECT_TRUE(at_edge(g.first("fade", t0 + 3, [](const TraceEvent& e) { return !e.flag("open"); }), t0 + 4.0));
        EXPECT_TRUE(at_edge(g.first("fade", t0 + 5, [](const TraceEvent& e) { return e.flag("open"); }), t0 + 13.0));
        EXPECT_TRUE(at_edge(g.sound("sfx/dayEffect", t0 + 13), t0 + 15.0 + Game::kDt));
        EXPECT_TRUE(at_edge(g.switched("GameUI/GameOverPanel", true, t0), t0 + 16.0));
        EXPECT_TRUE(at_edge(g.switched("GameUI/GameOverPanel", false, t0), t0 + 19.0));
        EXPECT_EQ(g.first("banner", t0), -1.0) << "no banner on the ending";
        if (first) {  // the guillotine set's cues: the button at 1 s, the blade at 2 s, each heard 1 s later
            EXPECT_TRUE(at_edge(g.sound("sfx/gearClick", t0 + 4), t0 + 6.0, 2 * Game::kDt));
            EXPECT_TRUE(at_edge(g.sound("sfx/guillotine", t0 + 4), t0 + 7.0, 2 * Game::kDt));
        } else {
            EXPECT_TRUE(at_edge(g.sound("sfx/scream", t0 + 4), t0 + 6.0, 2 * Game::kDt));
        }

        g.until(t0 + 20.2);
        EXPECT_TRUE(at_edge(g.first("scene", t0), t0 + 20.0));
        ASSERT_NE(GameManager::Instance.get(), nullptr);
        EXPECT_EQ(GameManager::Instance->day, 1);
        EXPECT_FALSE(GameManager::Instance->playerisDead);
        EXPECT_TRUE(g.active("Player/Controls"));
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both endings come up over a few games";
}

// One gate for every death: refused while the player dies and for the whole restart, so two
// deaths never overlap; open again once the new day has begun. A second start of the restart
// itself is ignored, so no day is skipped.
TEST(DeathGate, RefusesADeathWhileDyingOrRestartingAndASecondRestartIsIgnored) {
    Game g;
    g.until(g.started + 3.5);
    auto die = [&] { return call_operation(g.h.world(), "DayCycle", "GameManager.Die"); };
    auto last_death = [&] { return g.h.events("death").back(); };
    const double asked = g.now();
    ASSERT_TRUE(die());
    EXPECT_TRUE(last_death()->flag("allowed"));
    struct Probe {
        double at;  // after the first death was asked for
        const char* reason;
    };
    for (const Probe p : {Probe{1.0, "dying"}, Probe{2.4, "dying"}, Probe{3.5, "dying"}, Probe{5.0, "restarting"},
                          Probe{10.4, "restarting"}}) {
        g.until(asked + p.at);
        die();
        EXPECT_FALSE(last_death()->flag("allowed")) << p.at;
        EXPECT_EQ(last_death()->str("reason"), p.reason) << p.at;
    }
    g.until(asked + 5.2);
    EXPECT_TRUE(call_operation(g.h.world(), "DayCycle", "GameManager.Restart_Game"));
    EXPECT_TRUE(g.h.events("restart").back()->flag("ignored"));
    g.until(asked + 10.6);  // the restart ended at 2.5 + 8 s
    EXPECT_EQ(g.gm->day, 2) << "one day per death";
    EXPECT_FALSE(g.gm->restarting());
    die();
    EXPECT_TRUE(last_death()->flag("allowed"));
    g.until(asked + 21.0);
    EXPECT_EQ(g.gm->day, 3);
    EXPECT_FALSE(g.gm->playerisDead);
    EXPECT_TRUE(g.h.get<Camera>("Player/Camera")->enabled());
    EXPECT_FALSE(g.active("GameUI/BloodScreen"));
}

}  // namespace
}  // namespace ld::test
