/*
 * Checks where the interface places widgets, how it scales them to a screen, which touches they
 * take and when the overlay is rebuilt. Tests build a scene from JSON in a fresh Ui, run frames,
 * then read rectangles, touch targets or overlay vertices; the scale modes alone are tried on a
 * bare Canvas. Layout and drawing take place in a frame, so a rectangle or vertex read before the
 * next frame still shows the old state. Expected numbers are in screen pixels with y pointing up,
 * and on an 800 x 500 screen one layout unit equals one pixel.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ld::test {
namespace {

// Compares the edges one by one, so a failure tells which side is off. The tolerance of 0.01 px
// absorbs float rounding but no whole-pixel slip, and the text passed along names the case, since
// many cases share these four lines.
void expect_rect(const Rect& r, Rect want, const std::string& what) {
    EXPECT_NEAR(r.min.x, want.min.x, 0.01f) << what;
    EXPECT_NEAR(r.min.y, want.min.y, 0.01f) << what;
    EXPECT_NEAR(r.max.x, want.max.x, 0.01f) << what;
    EXPECT_NEAR(r.max.y, want.max.y, 0.01f) << what;
}

// A widget's size is added to the span between its anchors, and its pivot is put at the anchor
// point plus the anchored position. Inset spans the whole 800 x 500 canvas, so size -40 x -20
// leaves 760 x 480, centred at 20..780 by 10..490. Corner hangs its own top right corner 10 inside
// the canvas corner: 790 - 60 = 730 on the left.
TEST(Layout, AnchorsPivotPositionAndSizePlaceWidgetsInTheirParent) {
    Ui ui;
    ASSERT_TRUE(ui.load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Centre", "components": [{"type": "RectTransform", "size": [100, 50]}]},
      {"name": "Inset", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-40, -20]}]},
      {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                         "anchoredPosition": [-10, -10], "size": [60, 60]}]},
      {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                        "anchoredPosition": [100, 100], "size": [200, 100]}],
       "children": [{"name": "LeftHalf", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]}]},
                    {"name": "Plain", "children": [{"name": "Inside", "components": [{"type": "RectTransform", "anchorMin": [1, 0],
                                         "anchorMax": [1, 0], "pivot": [1, 0], "size": [20, 20]}]}]}]},
      {"name": "Animated", "position": [10, 5, 0], "scale": [2, 2, 1],
       "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                       "anchoredPosition": [50, 50], "size": [30, 10]}]}]}]})"));
    // The streamed front() is evaluated only when the check fails, which means the list has an
    // entry; on the passing path the empty list is not touched.
    ASSERT_TRUE(ui.h.issues().empty()) << ui.h.issues().front().to_string();
    ui.frame();
    // For Animated, the pivot lands at 50 + 10 = 60 and 50 + 5 = 55. Scale 2 then grows 30 x 10 to
    // 60 x 20, which ends at 120 and 75 because the pivot is the lower left corner.
    const struct {
        const char* path;
        Rect want;
    } cases[] = {
        {"UI/Centre", {{350, 225}, {450, 275}}},
        {"UI/Inset", {{20, 10}, {780, 490}}},
        {"UI/Corner", {{730, 430}, {790, 490}}},
        {"UI/Panel/LeftHalf", {{100, 100}, {200, 200}}},
        // An object without a rectangle of its own lays its children out in its parent's.
        {"UI/Panel/Plain/Inside", {{280, 100}, {300, 120}}},
        // The object's own position moves it and its scale grows it about the pivot.
        {"UI/Animated", {{60, 55}, {120, 75}}},
    };
    for (const auto& c : cases) expect_rect(ui.rect(c.path), c.want, c.path);
}

// The phone layout's corner buttons, on screens of other sizes and shapes.
constexpr const char* kCorners =
    R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
  {"name": "Take", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                   "anchoredPosition": [-16, 16], "size": [64, 64]}, {"type": "Button"}]},
  {"name": "Pause", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                    "anchoredPosition": [16, -16], "size": [96, 48]}, {"type": "Button"}]}]}]})";

// Expected places are worked out from the safe area alone, so one set of checks serves every
// screen. On 2400 x 1080 the insets leave 2136 x 1017, the scale is min(2.67, 2.034) = 2.034, and
// the 64 unit button becomes about 130 px wide.
TEST(Layout, OtherScreensKeepButtonsInProportionAndInsideTheSafeArea) {
    struct Screen {
        int w, h;
        float left, right, top, bottom;
    };
    // Width and height come first, then the insets in the order left, right, top, bottom. On 1000
    // x 1000 the width is the tighter side: min(1000 / 800, 960 / 500) = 1.25.
    const Screen screens[] = {
        {800, 500, 0, 0, 0, 0},        {1600, 1000, 0, 0, 0, 0},
        {2400, 1080, 132, 132, 0, 63},  // a notched phone held sideways
        {1000, 1000, 0, 0, 40, 0},      // taller than the layout
        {640, 400, 0, 0, 0, 0},         // a small desktop window
    };
    for (const Screen& s : screens) {
        // A new Ui for each screen, with the insets set before the first frame so that the first
        // layout already uses them.
        Ui ui(s.w, s.h);
        ui.screen().safe_left = s.left;
        ui.screen().safe_right = s.right;
        ui.screen().safe_top = s.top;
        ui.screen().safe_bottom = s.bottom;
        ASSERT_TRUE(ui.load(kCorners));
        ui.frame();
        // With y pointing up, the bottom inset raises the lower edge and the top inset is taken
        // off the height.
        const Rect safe{{s.left, s.bottom}, {s.w - s.right, s.h - s.top}};
        const float scale = std::min(safe.width() / 800.0f, safe.height() / 500.0f);
        const std::string what = std::to_string(s.w) + "x" + std::to_string(s.h);
        const Rect take = ui.rect("UI/Take"), pause = ui.rect("UI/Pause");
        EXPECT_NEAR(take.width(), 64.0f * scale, 0.01f) << what;
        // One scale serves both directions: the square stays square and the 96 x 48 button keeps
        // its 2 to 1 shape, whatever the shape of the screen.
        EXPECT_NEAR(take.height(), take.width(), 0.01f) << what;
        EXPECT_NEAR(pause.width() / pause.height(), 2.0f, 1e-4f) << what;
        EXPECT_TRUE(take.inside(safe) && pause.inside(safe)) << what;
        // The 16 unit margins grow with the same scale as the buttons, and are measured from the
        // safe area instead of the screen's edge.
        EXPECT_NEAR(safe.max.x - take.max.x, 16.0f * scale, 0.01f) << what;
        EXPECT_NEAR(take.min.y - safe.min.y, 16.0f * scale, 0.01f) << what;
        EXPECT_NEAR(pause.min.x - safe.min.x, 16.0f * scale, 0.01f) << what;
        EXPECT_NEAR(ui.ui().scale_of(ui.object("UI/Take")), scale, 1e-5f) << what;
    }
}

// The safe area here is 2200 x 880 against a layout of 800 x 500, giving ratios of 2.75 by width
// and 1.76 by height. Expand takes the smaller one. Matching blends them geometrically, so 0 gives
// the width's ratio, 1 the height's, and 0.5 gives sqrt(2.75 * 1.76) = 2.2. The constant mode
// ignores both and uses the factor.
TEST(Layout, ScaleModes) {
    const struct {
        CanvasScaleMode mode;
        float match, factor;
        bool safe;
        float expected;  // on 2400 x 1080 with 100 px of safe inset at each side
    } cases[] = {
        {CanvasScaleMode::Expand, 0.5f, 1.0f, true, 880.0f / 500.0f},
        {CanvasScaleMode::Expand, 0.5f, 1.0f, false, 1080.0f / 500.0f},
        {CanvasScaleMode::MatchWidthOrHeight, 0.0f, 1.0f, true, 2200.0f / 800.0f},
        {CanvasScaleMode::MatchWidthOrHeight, 1.0f, 1.0f, true, 880.0f / 500.0f},
        {CanvasScaleMode::MatchWidthOrHeight, 0.5f, 1.0f, true,
         std::sqrt(2200.0f / 800.0f * 880.0f / 500.0f)},
        {CanvasScaleMode::ConstantPixelSize, 0.5f, 2.0f, true, 2.0f},
    };
    for (const auto& c : cases) {
        // No scene is needed: fit() gets the screen size and the safe rectangle directly, and
        // scale() and screen_rect() are read back afterwards.
        Canvas canvas;
        canvas.scale_mode = c.mode;
        canvas.match = c.match;
        canvas.scale_factor = c.factor;
        canvas.use_safe_area = c.safe;
        canvas.fit(2400.0f, 1080.0f, Rect{{100.0f, 100.0f}, {2300.0f, 980.0f}});
        EXPECT_NEAR(canvas.scale(), c.expected, 1e-4f) << static_cast<int>(c.mode) << " " << c.match;
        // Turning the safe area off changes the rectangle laid out in as well as the scale: the
        // full 2400 is used again.
        EXPECT_EQ(canvas.screen_rect().width(), c.safe ? 2200.0f : 2400.0f);
    }
}

// A spans -30..30 and B 34..94 about the centre, which leaves the gap of 4. C would sit only 2
// above A but is inactive, so just the size problem and the one gap are reported.
TEST(Layout, TouchTargetsAreAtLeast48dpAnd8dpApart) {
    Ui ui;
    ASSERT_TRUE(ui.load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Small", "components": [{"type": "RectTransform", "anchoredPosition": [-200, 0], "size": [40, 40]},
                                       {"type": "Button", "virtualButton": "take"}]},
      {"name": "A", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0], "size": [60, 60]}, {"type": "Button"}]},
      {"name": "B", "components": [{"type": "RectTransform", "anchoredPosition": [64, 0], "size": [60, 60]}, {"type": "Button"}]},
      {"name": "C", "active": false, "components": [{"type": "RectTransform", "anchoredPosition": [0, 62], "size": [60, 60]}, {"type": "Button"}]}
      ]}]})"));
    ui.frame();
    const std::vector<std::string> problems = ui.ui().touch_target_problems();
    // Fatal on a wrong count, because the next lines index both entries.
    ASSERT_EQ(problems.size(), 2u) << "the hidden one is not counted";
    EXPECT_NE(problems[0].find("\"UI/Small\" is 40 x 40 dp"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("\"UI/A\" and \"UI/B\" are 4 dp apart"), std::string::npos) << problems[1];
    // The small button still takes a touch anywhere in the 48 dp square about its centre.
    const Vec2 c = ui.centre("UI/Small");
    // The 48 dp square reaches 24 from the centre, while the drawn button reaches only 20. So 23
    // off on both axes still hits, and 25 on one axis misses.
    ui.tap(c + Vec2(23.0f, -23.0f));
    ui.frame();
    EXPECT_TRUE(ui.controls().button_down("take"));
    // A tap takes two frames, one for the landing and one for the lift. This one lets the first
    // finger go before the second tap.
    ui.frame();
    ui.tap(c + Vec2(25.0f, 0.0f));
    ui.frame();
    EXPECT_FALSE(ui.controls().button_down("take"));
}

// The three sizes have different proportions (1.6, about 2.2 and about 1.8), so the scene must
// keep its spacing when the canvas gains room at the sides.
TEST(Layout, TheFixtureSceneLoadsCleanlyWithRoomyTouchTargets) {
    for (Vec2 size : {Vec2(800, 500), Vec2(2400, 1080), Vec2(1280, 720)}) {
        Ui ui(static_cast<int>(size.x), static_cast<int>(size.y));
        ASSERT_TRUE(ui.h.load_scene("ui_test"));
        EXPECT_TRUE(ui.h.issues().empty()) << ui.h.issues().front().to_string();
        ui.frame(2);
        const auto problems = ui.ui().touch_target_problems();
        EXPECT_TRUE(problems.empty()) << problems.front();
        // Every action button is on the screen.
        for (const char* b : {"Controls/Actions/Take", "Controls/Actions/Jump", "Controls/Actions/Crouch"})
            EXPECT_TRUE(ui.rect(b).inside(Rect{{0, 0}, size})) << b;
    }
}

// What the overlay covers, as bounds, and the colour of its first triangle.
struct Cover {
    // Starts inside out, so the first vertex sets both corners. With no vertices it stays that
    // way, with a negative width.
    Rect bounds{Vec2(1e9f), Vec2(-1e9f)};
    Color first;
};
Cover cover(const OverlayLayer& overlay) {
    Cover c;
    for (const OverlayVertex& v : overlay.vertices()) {
        c.bounds.min = glm::min(c.bounds.min, v.position);
        c.bounds.max = glm::max(c.bounds.max, v.position);
    }
    // The panel comes first in the HUD scene and its image is drawn first, so this is the panel's
    // colour while the panel is shown.
    if (!overlay.vertices().empty()) c.first = overlay.vertices().front().color;
    return c;
}

// A panel with a label, and a button beside it.
constexpr const char* kHud = R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
  {"name": "Panel", "components": [{"type": "RectTransform", "anchoredPosition": [-100, 0], "size": [200, 100]},
                                   {"type": "Image", "color": "#204060"}],
   "children": [{"name": "Label", "components": [{"type": "RectTransform", "size": [180, 40]},
                                                 {"type": "Text", "text": "Key", "fontSize": 20}]}]},
  {"name": "Go", "components": [{"type": "RectTransform", "anchoredPosition": [150, 0], "size": [64, 64]},
                                {"type": "Image"}, {"type": "Button", "virtualButton": "take"}]}]}]})";

// The interface lays out and draws only what changed; a HUD that stands still is left as it was
// drawn, and every kind of change still shows in the frame it is made in.
TEST(Layout, AnUnchangedHudIsNotDrawnAgainAndEveryChangeShowsInItsFrame) {
    // The change is applied to a settled interface and the check runs one frame later. It also
    // gets the cover from before the change, for cases that compare the two.
    struct Case {
        const char* what;
        std::function<void(Ui&)> change;
        std::function<void(Ui&, const Cover& before)> check;
    };
    // The HUD's panel covers 200..400 by 200..300 and the button is centred at (550, 250). Hence
    // moving the panel to 100 puts its label at y 350, moving the button by -50 puts it at y 200,
    // and doubling the screen to 1600 x 1000 makes the 64 unit button 128 px wide.
    const Case cases[] = {
        {"a text", [](Ui& ui) { ui.h.get<Text>("UI/Panel/Label")->text = "A longer key"; },
         [](Ui& ui, const Cover& was) { EXPECT_GT(cover(ui.overlay()).bounds.width(), was.bounds.width() - 1.0f); }},
        {"a colour", [](Ui& ui) { ui.h.get<Image>("UI/Panel")->color = Color{1, 0, 0, 1}; },
         [](Ui& ui, const Cover&) { EXPECT_EQ(cover(ui.overlay()).first, (Color{1, 0, 0, 1})); }},
        {"a widget's position",
         [](Ui& ui) { ui.h.get<RectTransform>("UI/Panel")->set_anchored_position({-100, 100}); },
         [](Ui& ui, const Cover&) { EXPECT_NEAR(ui.rect("UI/Panel/Label").center().y, 350.0f, 0.01f) << "its child follows"; }},
        {"a widget's fields, marked",
         [](Ui& ui) {
             // Writing the rectangle's field directly is followed by mark_changed(), while the
             // case above goes through a setter and needs no mark.
             auto* rt = ui.h.get<RectTransform>("UI/Go");
             rt->size = {32, 32};
             rt->mark_changed();
         },
         [](Ui& ui, const Cover&) { EXPECT_NEAR(ui.rect("UI/Go").width(), 32.0f, 0.01f); }},
        {"an animated local position", [](Ui& ui) { ui.object("UI/Go").set_local_position({0, -50, 0}); },
         [](Ui& ui, const Cover&) { EXPECT_NEAR(ui.rect("UI/Go").center().y, 200.0f, 0.01f); }},
        {"a held button's tint",
         [](Ui& ui) { ui.down(1, ui.centre("UI/Go")); },
         [](Ui& ui, const Cover&) {
             // The vertices of the panel and the label are in the same list, so one vertex with
             // exactly the pressed tint is enough.
             const Color pressed = ui.h.get<Button>("UI/Go")->pressed_tint;
             bool tinted = false;
             for (const OverlayVertex& v : ui.overlay().vertices()) tinted = tinted || v.color == pressed;
             EXPECT_TRUE(tinted);
         }},
        {"a hidden widget", [](Ui& ui) { ui.object("UI/Panel").set_active(false); },
         [](Ui& ui, const Cover&) { EXPECT_GT(cover(ui.overlay()).bounds.min.x, 400.0f) << "only the button is left"; }},
        {"the screen", [](Ui& ui) { ui.screen().set_size(1600, 1000); },
         [](Ui& ui, const Cover&) { EXPECT_NEAR(ui.rect("UI/Go").width(), 128.0f, 0.01f); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from its own interface, so that one change cannot hide or cause the
        // redraw of another.
        Ui ui;
        ASSERT_TRUE(ui.load(kHud));
        ui.frame(2);
        // The version number stands for the drawing: it must hold over idle frames, differ after
        // the change, and hold again from its new value.
        const uint64_t drawn = ui.overlay().version();
        const Cover before = cover(ui.overlay());
        ui.frame(3);
        EXPECT_EQ(ui.overlay().version(), drawn) << "nothing changed: nothing drawn again";
        k.change(ui);
        // Just one frame, since a change that showed up a frame late would have to fail here.
        ui.frame();
        EXPECT_NE(ui.overlay().version(), drawn) << "drawn again in the frame of the change";
        k.check(ui, before);
        const uint64_t again = ui.overlay().version();
        ui.frame(2);
        // In the held button case the finger is still down during these frames: holding still is
        // no change either.
        EXPECT_EQ(ui.overlay().version(), again) << "and then left alone";
    }
}

// Whether a widget takes touches is a plain field too, and counts at once.
TEST(Layout, ARaycastTargetSwitchedByCodeTakesTouchesInTheSameFrame) {
    // Uses the HUD scene, whose panel image leaves the raycast setting at its default.
    Ui ui;
    ASSERT_TRUE(ui.load(kHud));
    ui.frame(2);
    const Vec2 at = ui.centre("UI/Panel");
    // The label lies over the panel's centre too, so neither of the two takes touches to begin
    // with.
    EXPECT_EQ(ui.ui().widget_at(at), nullptr);
    // A plain field write, with no setter and no mark; the single frame that follows has to pick
    // it up.
    ui.h.get<Image>("UI/Panel")->raycast_target = true;
    ui.frame();
    EXPECT_EQ(ui.ui().widget_at(at), &ui.object("UI/Panel"));
}

}  // namespace
}  // namespace ld::test
