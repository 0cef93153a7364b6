/*
 * Checks the menu's layout for each pairing of a screen with a menu state. Each pairing loads a
 * new menu, sets the screen's size and insets, calls the operations that open the state, and lets
 * it settle. It then asks the interface for touch target problems and walks the active objects,
 * testing buttons against the safe area and texts against their boxes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Menu.h"
#include "app/ScriptRunner.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Interface.h"
#include "platform/ui/Text.h"

namespace ld::test {
namespace {

struct Phone {
    const char* name;
    int w, h;
    // In the same pixels as w and h, since they are subtracted from them directly.
    float left, right, top, bottom;  // the safe area's insets
};

// What the player sees of the menu in each of its states, on the screens the game is played on:
// every control shown is at least 48 dp with 8 dp to the next, inside the safe area, and every
// text shown fits its box at a readable size.
TEST(MenuLayout, EveryPanelFitsTouchAndReadsOnEveryScreen) {
    const Phone phones[] = {
        {"800 x 500", 800, 500, 0, 0, 0, 0},
        {"19.5:9 with a notch", 2340, 1080, 132, 0, 0, 63},
        {"19.5:9 turned round", 2340, 1080, 0, 132, 0, 63},
        {"4:3 tablet", 2048, 1536, 0, 0, 0, 0},
        {"small window", 640, 400, 0, 0, 0, 0},
    };
    // The calls run in the order listed, straight on the components, so reaching a state needs no
    // taps.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> calls;  // object, Component.Method
    } states[] = {
        {"front", {}},
        {"cards", {{"Cards", "CollectionsPanel.OpenPanel"}}},
        {"store", {{"Menu/Canvas/Store", "StorePanel.Open_Store_Panel"}, {"Menu/Canvas", "MenuAnimationSwitch.GO_SHOP_PANEL"}}},
        {"key panel",
         {{"Menu/Canvas/Store", "StorePanel.Open_Store_Panel"},
          {"Menu/Canvas", "MenuAnimationSwitch.GO_SHOP_PANEL"},
          {"Menu/Canvas/Store", "StorePanel.Buy_KeyPanel"}}},
    };
    for (const Phone& p : phones) {
        for (const auto& s : states) {
            const std::string what = std::string(p.name) + ", " + s.name;
            // A new menu each time keeps one state's open panels out of the next.
            Menu m;
            Screen& screen = m.h.world().service<Screen>();
            screen.set_size(p.w, p.h);
            screen.safe_left = p.left;
            screen.safe_right = p.right;
            screen.safe_top = p.top;
            screen.safe_bottom = p.bottom;
            for (const auto& [object, method] : s.calls) ASSERT_TRUE(call_operation(m.h.world(), object, method));
            // Ten frames of 0.05 s let slides finish before positions are measured.
            m.h.run_for(0.5, Menu::kDt);
            Interface& ui = m.h.world().service<Interface>();
            for (const std::string& problem : ui.touch_target_problems()) ADD_FAILURE() << what << ": " << problem;
            // The y axis points up, so the bottom inset raises the minimum. The first notched
            // phone gives (132, 63) to (2340, 1080).
            const Rect safe{{p.left, p.bottom}, {p.w - p.right, p.h - p.top}};
            int buttons = 0;
            for (const auto& o : m.h.world().objects()) {
                const auto rect = ui.rect_of(*o);
                if (!rect || !o->active_in_scene()) continue;
                const float dp = ui.scale_of(*o);
                if (o->get_component<Button>()) {
                    ++buttons;
                    // Half a pixel of slack on each side absorbs rounding.
                    EXPECT_TRUE(rect->min.x >= safe.min.x - 0.5f && rect->min.y >= safe.min.y - 0.5f &&
                                rect->max.x <= safe.max.x + 0.5f && rect->max.y <= safe.max.y + 0.5f)
                        << what << ": " << o->path() << " is outside the safe area";
                }
                Text* t = o->get_component<Text>();
                if (!t || t->text.empty()) continue;
                EXPECT_GE(t->font_size, 16.0f) << what << ": " << o->path() << " is too small to read";
                // The rect is in pixels; dividing by the object's scale gives the units the text
                // is measured in.
                const Vec2 box = rect->size() / dp;
                const Vec2 need = t->measure(box.x);
                EXPECT_LE(need.x, box.x + 0.5f) << what << ": \"" << t->text << "\" is wider than " << o->path();
                EXPECT_LE(need.y, box.y + 0.5f) << what << ": \"" << t->text << "\" is taller than " << o->path();
            }
            // Without this, a state that showed nothing would pass the checks above.
            EXPECT_GE(buttons, 2) << what;
        }
    }
}

}  // namespace
}  // namespace ld::test
