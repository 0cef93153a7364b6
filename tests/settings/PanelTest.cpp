/*
 * Works the settings panel by touch, from the menu and over the paused game, and checks what it
 * shows, what it changes and how it fits a phone. A tap or slide goes through the panel's widgets
 * into Settings, which passes the value on to the camera or the screen and keeps it in the store.
 * Widgets must be on screen to be touched, so the tests open the panel and the right tab first.
 * One test starts the game a second time on the same folder to show that the values were really
 * written.
 */
#include <gtest/gtest.h>

#include "Touch.h"
#include "flow/Settings.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "player/ControlsLayout.h"
#include "player/PlayerScene.h"
#include "support/Phone.h"

namespace ld::test {
namespace {

using Id = Settings::Id;

// A missing object counts as not shown, just like one hidden by itself or by a parent. A false
// result alone therefore does not prove that the path is right; the tests also expect the same
// panel to be shown at another moment.
bool shown(Harness& h, std::string_view path) {
    const Object* o = h.find(path);
    return o && o->active_in_scene();
}

// A missing Text gives a readable placeholder, so the comparison fails with a message instead of
// following a null pointer.
std::string text(Harness& h, std::string_view path) {
    const Text* t = h.get<Text>(path);
    return t ? t->text : "(no text)";
}

// The whole panel by touch from the menu: every setting changed as a player would, shown as it
// is, and still so when the game starts again.
TEST(SettingsPanel, EverySettingIsSetByTouchInTheMenuAndKept) {
    // Declared outside the inner block, so the folder outlives the first game and the second one
    // can read what it wrote.
    TempDir dir;
    const std::string P = "Settings/Panel/Box/";
    // None of these values is the default, so a touch that does nothing fails the check. The table
    // also sets the number of events expected below, so a control added to the test needs a row
    // here.
    const struct {
        Id id;
        float value;
    } expected[] = {
        {Id::Brightness, 2.0f}, {Id::FieldOfView, 90.0f}, {Id::LookSpeed, 0.5f},   {Id::HeadBob, 0.0f},
        {Id::Volume, 0.5f},     {Id::Captions, 1.0f},     {Id::JumpScares, 0.0f},  {Id::LeftHanded, 1.0f},
        {Id::PadDeadZone, 0.5f}, {Id::Difficulty, 1.0f},
    };
    {
        // This game ends with the block, before the next one opens the same folder, so only what
        // reached the files can carry over.
        Harness h(HarnessOptions{1, dir.path()});
        ASSERT_TRUE(h.load_scene("Menu"));
        h.step(2);
        Touch t(h);
        EXPECT_FALSE(shown(h, "Settings/Panel"));
        t.tap("Menu/Canvas/Front/Settings");
        ASSERT_TRUE(shown(h, "Settings/Panel"));
        EXPECT_TRUE(shown(h, P + "Pages/View"));
        t.slide(P + "Pages/View/Brightness", 0.75f);
        t.slide(P + "Pages/View/FieldOfView", 1.0f);
        t.slide(P + "Pages/View/LookSpeed", 0.25f);
        // The button switches to the other state, so one tap turns head bob off because it starts
        // on. Captions start off, and one tap turns them on.
        t.tap(P + "Pages/View/HeadBob");
        EXPECT_EQ(text(h, P + "Pages/View/FieldOfViewValue"), "90\u00b0");
        EXPECT_EQ(text(h, P + "Pages/View/HeadBob/Label"), "Off");
        // Read while the panel is still open: the screen takes the new value without waiting for
        // the panel to close.
        EXPECT_FLOAT_EQ(h.world().service<Screen>().gamma(), 2.0f) << "at once";

        t.tap(P + "Tabs/Sound");
        EXPECT_FALSE(shown(h, P + "Pages/View"));
        t.slide(P + "Pages/Sound/Volume", 0.5f);
        t.tap(P + "Pages/Sound/Captions");
        t.tap(P + "Pages/Sound/JumpScares");
        EXPECT_EQ(text(h, P + "Pages/Sound/VolumeValue"), "50 %");

        t.tap(P + "Tabs/Controls");
        t.tap(P + "Pages/Controls/LeftHanded");
        t.slide(P + "Pages/Controls/DeadZone", 1.0f);

        t.tap(P + "Tabs/Difficulty");
        t.tap(P + "Pages/Difficulty/Gentle");
        EXPECT_NE(text(h, P + "Pages/Difficulty/About").find("only walks"), std::string::npos);

        const Settings& s = h.world().service<Settings>();
        for (const auto& e : expected) EXPECT_FLOAT_EQ(s.get(e.id), e.value) << Settings::spec(e.id).name;
        // Ten rows, ten events. A slider that also kept values while the finger was still down
        // would raise this count.
        EXPECT_EQ(h.events("setting").size(), std::size(expected)) << "each change kept once, as its finger lifted";
        // Escape (a phone's back gesture) closes the panel alone.
        h.key("Escape", true);
        h.step();
        h.key("Escape", false);
        h.step(2);
        EXPECT_FALSE(shown(h, "Settings/Panel"));
        EXPECT_TRUE(shown(h, "Menu/Canvas/Front"));
    }
    Harness h(HarnessOptions{1, dir.path()});
    ASSERT_TRUE(h.load_scene("Menu"));
    h.step(2);
    for (const auto& e : expected)
        EXPECT_FLOAT_EQ(h.world().service<Settings>().get(e.id), e.value) << "after a restart: " << Settings::spec(e.id).name;
    Touch(h).tap("Menu/Canvas/Front/Settings");
    EXPECT_FLOAT_EQ(h.get<Slider>(P + "Pages/View/FieldOfView")->value, 90.0f) << "the slider shows what is kept";
}

// Over the paused game the same panel, and each change shows at once: the view widens while the
// game stands still, and the pause panel's look speed and the settings' stay one.
TEST(SettingsPanel, FromThePausePanelChangesApplyAtOnce) {
    PlayerScene s;
    Touch t(s.h);
    const std::string P = "Player/Pause/Settings/Panel/Box/";
    const Camera* camera = s.h.get<Camera>("Player/Camera");
    // The starting view has to be the usual 60, or the 75 below would not show that the slider
    // changed it.
    ASSERT_EQ(camera->field_of_view, 60.0f);
    t.tap("Player/Pause/Corner/PauseButton");
    t.tap("Player/Pause/Panel/Box/Settings");
    ASSERT_TRUE(shown(s.h, "Player/Pause/Settings/Panel"));
    // The slider runs from 60 to 90, so half of its length gives 60 + 0.5 x 30 = 75.
    t.slide(P + "Pages/View/FieldOfView", 0.5f);
    EXPECT_FLOAT_EQ(camera->field_of_view, 75.0f);
    EXPECT_FLOAT_EQ(s.fpc->m_FovKick.rest_fov(), 75.0f) << "the run's kick returns to it";
    // Look speed grows by 2 over the slider's length: three quarters give 1.5 here, and a quarter
    // gives 0.5 on the pause panel's slider below.
    t.slide(P + "Pages/View/LookSpeed", 0.75f);
    t.tap(P + "Back");
    EXPECT_FALSE(shown(s.h, "Player/Pause/Settings/Panel"));
    EXPECT_TRUE(shown(s.h, "Player/Pause/Panel")) << "back to the pause panel";
    EXPECT_FLOAT_EQ(s.h.get<Slider>("Player/Pause/Panel/Box/Sensitivity")->value, 1.5f);
    // And the other way: the pause panel's slider is the same setting.
    t.slide("Player/Pause/Panel/Box/Sensitivity", 0.25f);
    EXPECT_FLOAT_EQ(s.h.world().service<Settings>().look_speed(), 0.5f);
    t.tap("Player/Pause/Panel/Box/Resume");
    // Time runs again at full speed, so the detour through the settings has not left the game
    // paused.
    EXPECT_EQ(s.h.world().time().time_scale(), 1.0f);
}

// Over the game, on a wide phone with a notch: the pause panel with its Settings button, each
// settings page and the button editor keep every control 48 dp, 8 dp apart and in the safe area.
TEST(SettingsPanel, OverTheGameEveryPanelFitsTouch) {
    PlayerScene s;
    const Phone phone{"19.5:9 with a notch", 2340, 1080, 132, 0, 0, 63};
    phone.put_on(s.h.world().service<Screen>());
    s.h.step();
    const Rect safe = phone.safe_area();
    Touch t(s.h);
    const Interface& ui = s.h.world().service<Interface>();
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        // Problems are added as failures that do not stop the test, so one run lists those of each
        // panel, with the trace naming the panel.
        for (const std::string& problem : ui.touch_target_problems()) ADD_FAILURE() << problem;
        for (const Button* b : s.h.find("Player/Pause")->get_components_in_children<Button>()) {
            const auto r = ui.rect_of(b->object());
            // Buttons of closed panels and other tabs have no rect and are passed over. The check
            // covers only what is open, so it has to be called again after each change of page.
            if (!r) continue;
            EXPECT_TRUE(r->inside(safe, 0.5f)) << b->object().path();
        }
    };
    t.tap("Player/Pause/Corner/PauseButton");
    check("pause panel");
    t.tap("Player/Pause/Panel/Box/Settings");
    for (const char* tab : {"View", "Sound", "Controls", "Difficulty"}) {
        t.tap(std::string("Player/Pause/Settings/Panel/Box/Tabs/") + tab);
        check(tab);
    }
    // The loop ended on the Difficulty tab, and the button that opens the editor is on the
    // Controls page.
    t.tap("Player/Pause/Settings/Panel/Box/Tabs/Controls");
    t.tap("Player/Pause/Settings/Panel/Box/Pages/Controls/MoveButtons");
    check("button editor");
    int ghosts = 0;
    for (const Object* g : s.h.find("Player/Pause/Settings/Editor/Ghosts")->children()) {
        const auto r = ui.rect_of(*g);
        ASSERT_TRUE(r) << g->path();
        EXPECT_TRUE(r->inside(s.h.get<Canvas>("Player/Controls")->screen_rect(), 0.5f)) << g->path();
        ++ghosts;
    }
    int places = 0;
    // The flag counts as 0 or 1, so this is the number of cells that can be moved.
    for (const ControlsLayout::Cell& c : s.h.get<ControlsLayout>("Player/Controls")->cells()) places += c.movable;
    EXPECT_GE(places, 11);
    EXPECT_EQ(ghosts, places) << "one stand-in for each place of the controls";
}

}  // namespace
}  // namespace ld::test
