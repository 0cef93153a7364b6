#include <gtest/gtest.h>

#include <map>

#include "Touch.h"
#include "flow/Settings.h"
#include "platform/io/Store.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "player/ControlsLayout.h"
#include "player/LayoutEditor.h"
#include "player/PlayerScene.h"
#include "support/Phone.h"

namespace ld::test {
namespace {

// Every button of the controls shown at once, as the player's look and the devices would show
// them one by one (nothing hides them again here).
std::map<std::string, Rect> every_button(PlayerScene& s) {
    s.ray->set_enabled(false);
    for (Button* b : s.h.find("Player/Controls")->get_components_in_children<Button>(true)) b->object().set_active(true);
    s.h.step();
    std::map<std::string, Rect> rects;
    const Interface& ui = s.h.world().service<Interface>();
    // A button with no rect is left out of the map, so one that fails to appear shows up as a
    // smaller count in the test below.
    for (Button* b : s.h.find("Player/Controls")->get_components_in_children<Button>())
        if (auto r = ui.rect_of(b->object())) rects[b->object().path()] = *r;
    return rects;
}

TEST(ControlsLayout, LeftHandedMirrorsEveryButtonAndNoneOverlapsOrLeavesTheSafeArea) {
    const Phone phones[] = {
        {"800 x 500", 800, 500, 0, 0, 0, 0},
        {"19.5:9 with a notch", 2340, 1080, 132, 0, 0, 63},
        {"4:3 tablet", 2048, 1536, 0, 0, 0, 0},
    };
    for (const Phone& p : phones) {
        SCOPED_TRACE(p.name);
        PlayerScene s;
        p.put_on(s.h.world().service<Screen>());
        const std::map<std::string, Rect> right = every_button(s);
        // Copied before the setting changes, since the joystick has moved to the other side by the
        // time it is compared.
        const Rect joystick_right = *s.h.world().service<Interface>().rect_of(*s.h.find("Player/Controls/Joystick"));
        s.h.world().service<Settings>().set(Settings::Id::LeftHanded, 1.0f);
        s.h.step();
        const std::map<std::string, Rect> left = every_button(s);
        const Interface& ui = s.h.world().service<Interface>();
        const Rect safe = s.h.get<Canvas>("Player/Controls")->screen_rect();
        // Pixels for one dp, so that gaps measured in pixels can be held to one limit in dp on
        // each phone.
        const float dp = ui.scale_of(*s.h.find("Player/Controls"));
        ASSERT_EQ(left.size(), right.size());
        ASSERT_GT(left.size(), 30u) << "the player's buttons and every device's";

        auto mirrored = [&](const Rect& r) {
            // Mirrors about the middle of the safe area, not of the screen, and leaves y alone.
            // With a safe area from 100 to 900, a rect from 700 to 800 becomes 200 to 300. The old
            // right edge gives the new left one, which keeps min below max.
            return Rect{{safe.min.x + safe.max.x - r.max.x, r.min.y}, {safe.min.x + safe.max.x - r.min.x, r.max.y}};
        };
        for (const auto& [path, r] : right) {
            const Rect m = mirrored(r), l = left.at(path);
            EXPECT_NEAR(l.min.x, m.min.x, 0.5f) << path;
            EXPECT_NEAR(l.max.x, m.max.x, 0.5f) << path;
            EXPECT_NEAR(l.min.y, m.min.y, 0.5f) << path;
            EXPECT_TRUE(l.inside(safe, 0.5f)) << path << " leaves the safe area";
            EXPECT_TRUE(r.inside(safe, 0.5f)) << path << " leaves the safe area (right-handed)";
        }
        const Rect joystick_left = *ui.rect_of(*s.h.find("Player/Controls/Joystick"));
        EXPECT_NEAR(joystick_left.min.x, mirrored(joystick_right).min.x, 0.5f) << "the stick's zone changes sides";
        EXPECT_GT(joystick_left.center().x, safe.center().x);

        // Buttons of different cells (those that may be shown together) keep 8 dp apart.
        std::map<std::string, std::string> cell_of;
        for (const ControlsLayout::Cell& c : s.h.get<ControlsLayout>("Player/Controls")->cells())
            for (const auto& b : c.buttons) cell_of[b->object().path()] = c.name;
        // Starting b after a takes each pair once: 31 buttons give 31 x 30 / 2 = 465 pairs.
        for (auto a = left.begin(); a != left.end(); ++a)
            for (auto b = std::next(a); b != left.end(); ++b) {
                // Buttons of one cell share a place and may overlap, so only pairs from different
                // cells need room between them.
                if (cell_of[a->first] == cell_of[b->first]) continue;
                EXPECT_GE(Rect::gap(a->second, b->second) / dp, 7.5f) << a->first << " and " << b->first;
            }
    }
}

// The editor over the paused game, by touch: a button dragged to a new place and made larger is
// pressed there and no longer where it was; a cell dragged off the screen stays inside it.
TEST(ControlsLayout, AMovedButtonIsPressedAtItsNewPlaceAndNotAtItsOld) {
    PlayerScene s;
    Touch t(s.h);
    // Read before the pause, while the button itself is on the screen; centre fails the test for a
    // hidden widget.
    const Vec2 old_place = t.centre("Player/Controls/Buttons/Jump");
    const std::string E = "Player/Pause/Settings/Editor/";
    t.tap("Player/Pause/Corner/PauseButton");
    t.tap("Player/Pause/Panel/Box/Settings");
    t.tap("Player/Pause/Settings/Panel/Box/Tabs/Controls");
    t.tap("Player/Pause/Settings/Panel/Box/Pages/Controls/MoveButtons");
    ASSERT_TRUE(s.h.find("Player/Pause/Settings/Editor")->active_self());
    EXPECT_FALSE(s.h.find("Player/Pause/Settings/Panel")->active_self()) << "out of the way while editing";
    const Vec2 ghost = t.centre(E + "Ghosts/Jump");
    EXPECT_NEAR(glm::distance(ghost, old_place), 0.0f, 0.5f) << "the stand-in starts where the button is";
    const Vec2 new_place = old_place + Vec2(-300.0f, 150.0f);
    t.drag(ghost, new_place);
    t.slide(E + "Bar/Size", (96.0f - 48.0f) / (160.0f - 48.0f));
    EXPECT_NEAR(t.rect(E + "Ghosts/Jump").width(), 96.0f, 0.5f);
    // Aimed far outside the screen on both axes, so that both coordinates have to be held back and
    // the button ends in the corner.
    t.drag(t.centre(E + "Ghosts/Crouch"), Vec2(-1000.0f, -1000.0f));
    t.tap(E + "Bar/Done");
    EXPECT_FALSE(s.h.find("Player/Pause/Settings/Editor")->active_self());
    EXPECT_TRUE(s.h.find("Player/Pause/Settings/Panel")->active_self()) << "back to the settings";
    t.tap("Player/Pause/Settings/Panel/Box/Back");
    t.tap("Player/Pause/Panel/Box/Resume");

    const Rect jump = t.rect("Player/Controls/Buttons/Jump");
    EXPECT_NEAR(glm::distance(jump.center(), new_place), 0.0f, 1.0f);
    EXPECT_NEAR(jump.width(), 96.0f, 0.5f);
    const Rect safe = s.h.get<Canvas>("Player/Controls")->screen_rect();
    const Rect crouch = t.rect("Player/Controls/Buttons/Crouch");
    EXPECT_NEAR(crouch.min.x, safe.min.x, 0.5f) << "pushed into the corner, not past it";
    EXPECT_NEAR(crouch.min.y, safe.min.y, 0.5f);
    auto jumps = [&] {
        int n = 0;
        // The comparison adds 0 or 1, so n counts the presses of Jump alone; releases and other
        // buttons add nothing.
        for (const TraceEvent* e : s.h.events("button"))
            n += e->str("button") == "Jump" && e->str("event") == "press";
        return n;
    };
    // Events from the taps so far are dropped, so the count starts at zero and the second tap
    // below must bring it to exactly 1.
    s.h.clear_events();
    t.tap(old_place);
    EXPECT_EQ(jumps(), 0) << "nothing where it was";
    t.tap(new_place);
    EXPECT_EQ(jumps(), 1);
    const auto placed = s.h.world().service<Settings>().placement("Jump");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->size, 96.0f);
    EXPECT_FALSE(s.h.world().service<Settings>().placement("Drop")) << "untouched cells keep no place";
}

// A button moved by a left-handed player is kept as a right-handed one would have it: it stands
// where it was put, and in the mirror of that place for the other hand.
TEST(ControlsLayout, APlaceChosenLeftHandedIsMirroredForTheRightHand) {
    PlayerScene s;
    Touch t(s.h);
    Settings& settings = s.h.world().service<Settings>();
    settings.set(Settings::Id::LeftHanded, 1.0f);
    s.h.step();
    LayoutEditor* editor = s.h.get<LayoutEditor>("Player/Pause/Settings");
    editor->Open();
    s.h.step(2);
    const std::string ghost = "Player/Pause/Settings/Editor/Ghosts/Jump";
    const Vec2 from = t.centre(ghost);
    EXPECT_LT(from.x, 400.0f) << "left-handed, the jump button is on the left";
    t.drag(from, Vec2(200.0f, 300.0f));
    t.tap("Player/Pause/Settings/Editor/Bar/Done");
    const Rect safe = s.h.get<Canvas>("Player/Controls")->screen_rect();
    EXPECT_NEAR(t.centre("Player/Controls/Buttons/Jump").x, 200.0f, 1.0f);
    const auto kept = settings.placement("Jump");
    ASSERT_TRUE(kept);
    // The centre of a button 64 wide can move from 32 to the width less 32, and the kept x is its
    // share of that room, mirrored. In a safe area 800 wide, (200 - 32) / (800 - 64) is about
    // 0.228, so about 0.772 is kept.
    EXPECT_NEAR(kept->at.x, 1.0f - (200.0f - 32.0f) / (safe.width() - 64.0f), 1e-3f) << "in right-handed terms";
    settings.set(Settings::Id::LeftHanded, 0.0f);
    s.h.step();
    EXPECT_NEAR(t.centre("Player/Controls/Buttons/Jump").x, safe.min.x + safe.max.x - 200.0f, 1.0f);
    EXPECT_NEAR(t.centre("Player/Controls/Buttons/Jump").y, 300.0f, 1.0f);
}

// In the menu there are no controls: the editor lays out a copy of them, and what the player
// does there holds in the game. Reset puts everything back.
TEST(ControlsLayout, TheMenuEditsTheLayoutTheGameUsesAndResetRestoresIt) {
    Harness h;
    ASSERT_TRUE(h.load_scene("Menu"));
    h.step(2);
    Touch t(h);
    t.tap("Menu/Canvas/Front/Settings");
    t.tap("Settings/Panel/Box/Tabs/Controls");
    t.tap("Settings/Panel/Box/Pages/Controls/MoveButtons");
    ASSERT_NE(h.find("Settings/Editor/Ghosts/Take"), nullptr);
    // Measured on the menu's copy and used to the end of the test, so the checks in the game also
    // show that the copy and the real controls have the same places.
    const Vec2 usual = t.centre("Settings/Editor/Ghosts/Take");
    t.drag(usual, usual + Vec2(-200.0f, 0.0f));
    t.tap("Settings/Editor/Bar/Done");
    h.step(2);
    EXPECT_EQ(h.find("Settings/ControlsPreview"), nullptr) << "the copy goes with the editor";
    ASSERT_TRUE(h.world().service<Settings>().placement("Take"));

    // The game, in the same run.
    ASSERT_TRUE(h.load_scene_text(player_scene(""), "player_scene.json"));
    h.step(2);
    // Take is shown by hand on the next line; with the ray still working, the step after it could
    // hide the button again before it is measured.
    h.get<PlayerRay>("Player")->set_enabled(false);
    h.find("Player/Controls/Buttons/Take")->set_active(true);
    h.step();
    EXPECT_NEAR(glm::distance(t.centre("Player/Controls/Buttons/Take"), usual + Vec2(-200.0f, 0.0f)), 0.0f, 1.0f);
    // Reset, from the editor in the game.
    LayoutEditor* editor = h.get<LayoutEditor>("Player/Pause/Settings");
    editor->Open();
    h.step(2);
    EXPECT_NEAR(glm::distance(t.centre("Player/Pause/Settings/Editor/Ghosts/Take"), usual + Vec2(-200.0f, 0.0f)), 0.0f,
                1.0f);
    t.tap("Player/Pause/Settings/Editor/Bar/Reset");
    EXPECT_NEAR(glm::distance(t.centre("Player/Pause/Settings/Editor/Ghosts/Take"), usual), 0.0f, 1.0f);
    t.tap("Player/Pause/Settings/Editor/Bar/Done");
    EXPECT_NEAR(glm::distance(t.centre("Player/Controls/Buttons/Take"), usual), 0.0f, 1.0f);
    // Reset removes the stored keys; it does not write the usual places as if they had been
    // chosen.
    EXPECT_TRUE(h.world().store().keys("layout.").empty());
}

}  // namespace
}  // namespace ld::test
