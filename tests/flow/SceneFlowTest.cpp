#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "app/ScriptRunner.h"
#include "devices/CableManager.h"
#include "devices/OpenMainKey.h"
#include "devices/PlankManager.h"
#include "devices/ValveManager.h"
#include "flow/CameraQualitySettings.h"
#include "flow/EndGameManager.h"
#include "support/Game.h"
#include "flow/GameManager.h"
#include "flow/SceneLoader.h"
#include "platform/anim/Animator.h"
#include "platform/io/SceneManager.h"
#include "platform/io/Store.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Text.h"
#include "player/FirstPersonController.h"

namespace ld::test {
namespace {

int count(const Harness& h, std::string_view type, std::string_view key, std::string_view value) {
    int n = 0;
    for (const TraceEvent* e : h.events(type)) n += e->str(key) == value;
    return n;
}

// Play, pressed twice: one start cue and one load; "Loading..." blinks (clear at even whole
// seconds, full at odd ones) for 3 s before the game scene loads, which opens at day 1.
TEST(Menu, PlayStartsOneLoadAfterThreeSecondsOfBlinkingLoading) {
    Harness h;
    ASSERT_TRUE(h.load_scene("Menu"));
    EXPECT_TRUE(h.issues().empty());
    h.step(2, 0.05f);
    Text* loading = h.get<Text>("Menu/Canvas/Front/Loading");
    EXPECT_EQ(loading->text, "");
    h.tap("Menu/Canvas/Front/Side/Play");
    h.step(2, 0.05f);
    const double pressed = h.world().time().time();
    EXPECT_EQ(loading->text, "Loading...");
    h.tap("Menu/Canvas/Front/Side/Play");
    bool checked_full = false, checked_clear = false;
    while (h.world().time().time() + 0.05 < pressed + 2.99) {
        h.step(1, 0.05f);
        const double r = std::fmod(h.world().time().time(), 2.0);
        EXPECT_NEAR(loading->color.a, 1.0 - std::fabs(r - 1.0), 1e-4);
        checked_full |= std::fabs(r - 1.0) < 0.01;
        checked_clear |= r < 0.01 || r > 1.99;
    }
    EXPECT_TRUE(checked_full && checked_clear);
    EXPECT_TRUE(h.events("sceneLoad").empty()) << "not before 3 s";
    h.step(3, 0.05f);
    ASSERT_EQ(h.events("sceneLoad").size(), 1u);
    EXPECT_EQ(h.events("sceneLoad")[0]->num("index"), 1);
    EXPECT_TRUE(h.events("sceneLoad")[0]->flag("async"));
    EXPECT_EQ(count(h, "sound", "clip", "sfx/menuClick"), 1);
    EXPECT_EQ(count(h, "sound", "clip", "sfx/menuStart"), 1);
    EXPECT_EQ(h.world().scenes().active_name(), "devices");
    ASSERT_NE(GameManager::Instance.get(), nullptr);
    EXPECT_EQ(GameManager::Instance->day, 1);
}

// A build index that names no scene is reported, and the menu is left as it was, so Play can be
// pressed again instead of "Loading..." blinking for ever.
TEST(Menu, ABadGameSceneIndexLeavesTheMenuUsable) {
    Harness h;
    ASSERT_TRUE(h.load_scene("Menu"));
    h.step(1, 0.05f);
    h.get<SceneLoader>("Menu")->scene = 42;
    ASSERT_TRUE(call_operation(h.world(), "Menu", "SceneLoader.GoGame"));
    h.run_for(3.2, 0.05f);
    EXPECT_EQ(h.world().scenes().active_name(), "Menu");
    EXPECT_EQ(h.get<Text>("Menu/Canvas/Front/Loading")->text, "");
    EXPECT_FALSE(h.get<SceneLoader>("Menu")->loadScene);
    int named = 0;
    for (const TraceEvent* e : h.events("log"))
        named += e->str("message").find("object \"Menu\": field \"SceneLoader.scene\": build index 42") !=
                 std::string::npos;
    EXPECT_EQ(named, 1);
    h.get<SceneLoader>("Menu")->scene = 1;
    ASSERT_TRUE(call_operation(h.world(), "Menu", "SceneLoader.GoGame"));
    h.run_for(3.2, 0.05f);
    EXPECT_EQ(h.world().scenes().active_name(), "devices");
}

// Paused, game time stands still and with it the opening's sequence, scheduled calls, falling
// bodies and animations; the keys and buttons that would take an item do nothing. Escape opens
// the panel and closes it again.
TEST(Pause, HoldsSequencesCallsPhysicsAnimationAndTheGamesInput) {
    Game g;
    teleport_player(g.h.world(), 1.5f, 0.95f, -5.5f);
    aim_view(g.h.world(), "Bat");
    Object& box = g.h.world().create_object("FallingBox");
    box.set_position({3.0f, 4.0f, -6.0f});
    box.add_component<BoxCollider>();
    box.add_component<Rigidbody>();
    Object& fan = g.h.world().create_object("Fan");
    fan.add_component<Animator>().controller = g.h.world().assets().load<AnimatorController>("animations/spin");
    g.until(g.started + 0.5);

    g.h.key("Escape", true);
    g.h.step(1, Game::kDt);
    g.h.key("Escape", false);
    g.h.step(1, Game::kDt);
    EXPECT_TRUE(g.active("Player/Pause/Panel"));
    const double clock = g.now();
    const float height = box.position().y;
    const Quat turn = fan.rotation();
    g.h.press("take");
    g.h.step(80, Game::kDt);  // 4 s
    EXPECT_EQ(g.now(), clock);
    EXPECT_TRUE(g.active("GameUI/BlackPanel")) << "the opening waits";
    EXPECT_TRUE(g.h.events("info").empty()) << "the opening thought's call waits";
    EXPECT_EQ(box.position().y, height);
    EXPECT_EQ(fan.rotation(), turn);
    EXPECT_TRUE(g.h.events("take").empty());

    g.h.key("Escape", true);
    g.h.step(1, Game::kDt);
    g.h.key("Escape", false);
    g.h.step(1, Game::kDt);
    EXPECT_FALSE(g.active("Player/Pause/Panel"));
    EXPECT_EQ(g.h.world().time().time_scale(), 1.0f);
    aim_view(g.h.world(), "Bat");
    g.h.press("take");
    g.h.step(20, Game::kDt);
    EXPECT_EQ(g.h.events("take").size(), 1u) << "the same press works once the game runs";
    EXPECT_LT(box.position().y, height);
    EXPECT_FALSE(g.active("GameUI/BlackPanel"));
}

// Leaving the game (another window, the home screen) pauses it, and coming back does not resume.
TEST(Pause, LeavingTheGamePausesItUntilThePlayerResumes) {
    Game g;
    g.until(g.started + 0.5);
    g.h.world().notify_application_pause(true);
    g.h.step(1, Game::kDt);
    EXPECT_TRUE(g.active("Player/Pause/Panel"));
    g.h.world().notify_application_pause(false);
    g.h.step(20, Game::kDt);
    EXPECT_TRUE(g.active("Player/Pause/Panel"));
    EXPECT_EQ(g.h.world().time().time_scale(), 0.0f);
    g.h.tap("Player/Pause/Panel/Box/Resume");
    g.h.step(2, Game::kDt);
    EXPECT_FALSE(g.active("Player/Pause/Panel"));
    EXPECT_EQ(g.h.world().time().time_scale(), 1.0f);
}

// The panel's Restart, tapped while paused on a later day, runs time again and starts the game
// scene afresh at day 1; Main menu goes back to the menu.
TEST(Pause, RestartWhilePausedStartsTheGameSceneAgainAtDayOne) {
    Game g;
    g.until(g.started + 3.5);
    g.gm->day = 4;
    g.h.tap("Player/Pause/Corner/PauseButton");
    g.h.step(2, Game::kDt);
    ASSERT_EQ(g.h.world().time().time_scale(), 0.0f);
    g.h.tap("Player/Pause/Panel/Box/Restart");
    g.h.step(3, Game::kDt);
    EXPECT_EQ(g.h.world().time().time_scale(), 1.0f);
    EXPECT_EQ(g.h.events("sceneLoad").back()->str("by"), "index");
    EXPECT_EQ(g.h.world().scenes().active_name(), "devices");
    ASSERT_NE(GameManager::Instance.get(), nullptr);
    EXPECT_EQ(GameManager::Instance->day, 1);
    EXPECT_FALSE(g.active("Player/Pause/Panel"));
    g.h.tap("Player/Pause/Corner/PauseButton");
    g.h.step(2, Game::kDt);
    g.h.tap("Player/Pause/Panel/Box/MainMenu");
    g.h.step(3, Game::kDt);
    EXPECT_EQ(g.h.world().scenes().active_name(), "Menu");
    EXPECT_EQ(g.h.world().time().time_scale(), 1.0f);
}

struct Exit {
    Game g;
    EndGameManager* lever = nullptr;
    Exit() {
        lever = g.h.get<EndGameManager>("MainLever");
        teleport_player(g.h.world(), -1.2f, 0.95f, 6.9f);
        g.until(g.started + 3.5);
    }
    void clear(bool plank, bool lock, bool cable1, bool cable2, bool valve) {
        g.h.get<PlankManager>("ExitPlank")->plankBool = plank;
        g.h.get<OpenMainKey>("MainPadlock")->openMainKey = lock;
        g.h.get<CableManager>("Cables")->cable1 = cable1;
        g.h.get<CableManager>("Cables")->cable2 = cable2;
        g.h.get<ValveManager>("Valve")->valveOpen = valve;
    }
    void look(std::string_view path) {
        aim_view(g.h.world(), path);
        g.h.step(2, Game::kDt);
    }
    bool button() { return g.active("Player/Controls/Devices/MainLever"); }
};

TEST(MainLever, ShowsItsButtonOnlyWithAllFiveObstaclesCleared) {
    struct Case {
        bool plank, lock, cable1, cable2, valve;
    };
    const Case cases[] = {{true, true, true, true, true},  {false, true, true, true, true},
                          {true, false, true, true, true}, {true, true, false, true, true},
                          {true, true, true, false, true}, {true, true, true, true, false}};
    for (const Case& c : cases) {
        Exit e;
        e.clear(c.plank, c.lock, c.cable1, c.cable2, c.valve);
        e.look("MainLever");
        EXPECT_EQ(e.button(), c.plank && c.lock && c.cable1 && c.cable2 && c.valve);
    }
}

// Once shown the button stays while the player looks at something else, but pressing it then
// does nothing; looking at nothing hides it. Another lever with the same tag never shows it.
TEST(MainLever, KeepsItsButtonOffTheLeverButOnlyItsOwnLeverPullsIt) {
    Exit e;
    e.clear(true, true, true, true, true);
    e.look("MainLever");
    ASSERT_TRUE(e.button());
    e.look("Valve");
    EXPECT_TRUE(e.button());
    e.g.h.press("mainLever");
    e.g.h.step(2, Game::kDt);
    EXPECT_FALSE(e.lever->endGame);
    e.g.h.get<FirstPersonController>("Player")->aim_at(e.g.h.find("Player")->position() + Vec3(0, -0.01f, -200));
    e.g.h.find("Player")->set_position({-1.2f, 0.95f, -9.5f});
    e.g.h.step(2, Game::kDt);
    EXPECT_FALSE(e.button()) << "looking at nothing";

    e.g.h.find("leverD")->set_tag("lever");  // the garage lever, tagged as the main one would be
    teleport_player(e.g.h.world(), -4.6f, 0.95f, -2.8f);
    e.look("leverD");
    EXPECT_FALSE(e.button());
    e.g.h.press("mainLever");
    e.g.h.step(30, Game::kDt);
    EXPECT_FALSE(e.lever->endGame);
    EXPECT_EQ(e.g.h.world().scenes().active_name(), "devices");
}

// The way out: the lever loads the end scene a second later; there the panel opens and its
// Main menu leads back to the menu.
TEST(MainLever, PullingItLeadsToTheEndSceneAndBackToTheMenu) {
    Exit e;
    e.clear(true, true, true, true, true);
    e.look("MainLever");
    e.g.h.press("mainLever");
    e.g.h.step(1, Game::kDt);
    const double pulled = e.g.now();
    EXPECT_TRUE(e.lever->endGame);
    EXPECT_TRUE(e.g.h.get<Animator>("MainLever")->get_bool("open"));
    EXPECT_FALSE(e.button());
    e.g.h.step(30, Game::kDt);
    EXPECT_EQ(e.g.h.world().scenes().active_name(), "EndScene");
    EXPECT_TRUE(at_edge(e.g.first("scene", pulled), pulled + 1.0));
    EXPECT_GE(e.g.sound("sfx/lever", pulled), pulled);
    EXPECT_EQ(e.g.h.events("award").size(), 1u);
    const double arrived = e.g.first("scene", pulled);
    e.g.until(arrived + 3.95);
    EXPECT_FALSE(e.g.active("DeadCanvas"));
    e.g.until(arrived + 4.05);
    EXPECT_TRUE(e.g.active("DeadCanvas")) << "4 s in";
    e.g.h.tap("DeadCanvas/MainMenu");
    e.g.h.step(3, Game::kDt);
    EXPECT_EQ(e.g.h.world().scenes().active_name(), "Menu");
}

// About half the escapes award a key, each exactly one.
TEST(EndScene, AwardsOneKeyAboutHalfTheTime) {
    int awards = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        HarnessOptions o;
        o.seed = seed;
        Harness h(o);
        h.world().store().set_int("key", 5);
        h.clear_events();
        ASSERT_TRUE(h.load_scene("EndScene"));
        h.step(1, 0.05f);
        const bool award = h.events("award").at(0)->flag("key");
        awards += award;
        EXPECT_EQ(h.world().store().get_int("key"), award ? 6 : 5) << seed;
        const auto writes = h.events("store");
        ASSERT_EQ(writes.size(), award ? 1u : 0u) << seed;
        if (award) {
            EXPECT_EQ(writes[0]->str("key"), "key");
            EXPECT_EQ(writes[0]->num("value"), 6.0);
        }
    }
    EXPECT_GE(awards, 18);
    EXPECT_LE(awards, 42);
}

// The first seed whose escape awards a key.
uint64_t awarding_seed() {
    for (uint64_t seed = 1; seed < 50; ++seed) {
        HarnessOptions o;
        o.seed = seed;
        Harness h(o);
        h.load_scene("EndScene");
        h.step(1, 0.05f);
        if (h.events("award").at(0)->flag("key")) return seed;
    }
    return 0;
}

// A count already at the top of its range stays there instead of wrapping to a negative one.
TEST(EndScene, AFullKeyCountStaysFull) {
    HarnessOptions o;
    o.seed = awarding_seed();
    ASSERT_NE(o.seed, 0u);
    Harness h(o);
    h.world().store().set_int("key", std::numeric_limits<int32_t>::max());
    ASSERT_TRUE(h.load_scene("EndScene"));
    h.step(1, 0.05f);
    EXPECT_TRUE(h.events("award").at(0)->flag("key"));
    EXPECT_EQ(h.world().store().get_int("key"), std::numeric_limits<int32_t>::max());
}

// A kill in the middle of the award's write leaves the count as it was; a kill after it, the new one.
TEST(EndScene, TheKeyCountSurvivesAKillDuringTheAward) {
    const uint64_t awarding = awarding_seed();
    ASSERT_NE(awarding, 0u);
    for (const auto& [stage, after] : {std::pair{Store::WriteStage::HalfWritten, 5}, std::pair{Store::WriteStage::Replaced, 6}}) {
        TempDir dir;
        Store(dir.path()).set_int("key", 5);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Store::set_fault_hook([stage = stage](Store::WriteStage s) {
                if (s == stage) _exit(0);
            });
            HarnessOptions o;
            o.seed = awarding;
            o.store_dir = dir.path();
            o.record_trace = false;
            Harness h(o);
            h.load_scene("EndScene");
            h.step(1, 0.05f);
            _exit(1);  // the write never reached the stage
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(Store(dir.path()).get_int("key"), after);
    }
}

// On a tall phone screen every camera of the game scene, the capture and ending ones included,
// keeps the screen's proportions while the scene is drawn at 800 x 500: on the first start, on a
// later one (the resolution it set is never read back as the screen's), and with a screen that
// has no height.
TEST(Quality, EveryCameraKeepsTheScreensProportionsOnEveryStart) {
    Harness h;
    Screen& screen = h.world().service<Screen>();
    screen.set_size(2340, 1080);
    const float phone = 2340.0f / 1080.0f;
    auto check = [&](const char* when) {
        int cameras = 0;
        for (Camera* c : h.world().find_objects_of_type<Camera>(true)) {
            EXPECT_NEAR(c->aspect(), phone, 1e-5f) << when << ": " << c->object().path();
            ++cameras;
        }
        EXPECT_GE(cameras, 5) << when;
        EXPECT_EQ(screen.render_width(), 800) << when;
        EXPECT_EQ(screen.render_height(), 500) << when;
        EXPECT_EQ(screen.width(), 2340) << when;
    };
    ASSERT_TRUE(h.load_scene("devices"));
    h.step(1, 0.05f);
    check("first start");
    ASSERT_TRUE(call_operation(h.world(), "Player/Pause", "OpenPausePanel.Restart_Game"));
    h.step(2, 0.05f);
    check("second start");
    screen.set_size(2340, 0);  // minimised
    ASSERT_TRUE(h.world().scenes().load_active());
    h.step(2, 0.05f);
    for (Camera* c : h.world().find_objects_of_type<Camera>(true)) {
        EXPECT_TRUE(std::isfinite(c->aspect()));
        EXPECT_NEAR(c->aspect(), phone, 1e-5f) << "the last proportions the screen had";
    }
}

// The quality level on a device's first start: the highest while the first frames are timed (the
// loading frames before them are not), then the level those frames afford, kept in the store.
TEST(Quality, TheFirstStartTimesItsFirstFramesAndKeepsTheLevelTheyAfford) {
    const char* scene = R"({"objects": [{"name": "Q", "components": [{"type": "CameraQualitySettings"}]}]})";
    using Q = CameraQualitySettings;
    const struct {
        float ms;
        int samples;
    } cases[] = {{16.7f, 4}, {19.5f, 4}, {20.5f, 2}, {33.0f, 2}, {34.0f, 0}, {80.0f, 0}};
    for (const auto& c : cases) {
        Harness h;
        ASSERT_TRUE(h.load_scene_text(scene));
        Screen& screen = h.world().service<Screen>();
        h.step(Q::kSkippedFrames, 1.0f);  // loading hitches
        h.step(Q::kTimedFrames - 1, c.ms / 1000.0f);
        EXPECT_EQ(screen.antialiasing(), 4) << c.ms << " ms: still timing";
        EXPECT_EQ(h.world().store().get_int(Q::kStoreKey), 0);
        h.step(1, c.ms / 1000.0f);
        EXPECT_EQ(screen.antialiasing(), c.samples) << c.ms << " ms";
        EXPECT_EQ(h.world().store().get_int(Q::kStoreKey) - 1,
                  static_cast<int>(Q::level_for(c.ms)));
        const auto levels = h.events("qualityLevel");
        ASSERT_EQ(levels.size(), 2u);
        EXPECT_EQ(levels[1]->str("by"), "timed");
        EXPECT_NEAR(levels[1]->num("frameMs"), c.ms, 0.01);
        h.step(200, 1.0f);  // slow frames later change nothing
        EXPECT_EQ(screen.antialiasing(), c.samples);
    }
}

// A later start takes the kept level at once, the game scene's restart included, without timing
// again; a level from the command line wins for its run and is not kept.
TEST(Quality, LaterStartsKeepTheLevelAndTheCommandLineWinsForItsRun) {
    TempDir dir;
    HarnessOptions o;
    o.store_dir = dir.path();
    {
        Harness h(o);
        ASSERT_TRUE(h.load_scene("devices"));
        h.step(CameraQualitySettings::kSkippedFrames + CameraQualitySettings::kTimedFrames, 0.05f);
        EXPECT_EQ(h.world().service<Screen>().antialiasing(), 0) << "50 ms frames: the lowest";
    }
    {
        Harness h(o);
        ASSERT_TRUE(h.load_scene("devices"));
        h.step(1, 1.0f / 60.0f);
        EXPECT_EQ(h.world().service<Screen>().antialiasing(), 0);
        ASSERT_TRUE(call_operation(h.world(), "Player/Pause", "OpenPausePanel.Restart_Game"));
        h.step(100, 1.0f / 60.0f);
        EXPECT_EQ(h.world().service<Screen>().antialiasing(), 0) << "fast frames now: still kept";
        EXPECT_EQ(count(h, "qualityLevel", "by", "timed"), 0);
        EXPECT_GE(count(h, "qualityLevel", "by", "kept"), 2);
    }
    o.quality = 2;
    {
        Harness h(o);
        ASSERT_TRUE(h.load_scene("devices"));
        h.step(100, 0.05f);
        EXPECT_EQ(h.world().service<Screen>().antialiasing(), 4);
        EXPECT_EQ(count(h, "qualityLevel", "by", "command line"), 1);
    }
    EXPECT_EQ(Store(dir.path()).get_int(CameraQualitySettings::kStoreKey), 1) << "low, as chosen";
}

}  // namespace
}  // namespace ld::test
