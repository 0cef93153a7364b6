/*
 * Checks what images and texts put into the overlay, and how fonts measure, wrap and fail. Most
 * tests load a small scene, run a frame and reduce the overlay's triangles to an area and bounds,
 * which are compared with figures worked out from the widget's rectangle or the font's own
 * measurements. Changes made in between show after the next frame. The last test sets up its own
 * content folder with a broken font, because it needs loading to go wrong.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ld::test {
namespace {

// Area and bounds together tell a right fill from a wrong one: half an image has the same area
// whichever side it is on, and the bounds show the side.
struct Drawn {
    float area = 0.0f;
    Rect bounds{Vec2(1e9f), Vec2(-1e9f)};
};

// What the overlay covers: the triangles' total area and their bounds.
Drawn drawn(const OverlayLayer& overlay) {
    // Vertices come in threes without sharing. The cross product's sign depends on the winding, so
    // its absolute value is summed. Overlapping triangles count twice, and an empty overlay gives
    // area 0 with the bounds still inside out.
    Drawn d;
    const auto& v = overlay.vertices();
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const Vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        d.area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        for (Vec2 p : {a, b, c}) {
            d.bounds.min = glm::min(d.bounds.min, p);
            d.bounds.max = glm::max(d.bounds.max, p);
        }
    }
    return d;
}

// Radial fills sweep in the image's own proportions instead of true angles. An eighth from the top
// reaches the corner (500, 300) of this 2 to 1 image: the triangle (400, 250), (400, 300), (500,
// 300) has area 2500, which is 0.125 of 20000. A true 45 degrees would stop at x = 450.
TEST(Fill, TheFillAmountShowsThatPartOfTheImage) {
    // A 200 x 100 image at (300, 200); the centre is (400, 250).
    const struct {
        const char* method;
        // For Horizontal, 0 fills from the left and 1 from the right; for Vertical, 0 from the
        // bottom and 1 from the top. For Radial, 0 starts at the bottom and 2 at the top.
        int origin;
        float amount;
        float area;  // fraction of the image
        // Left empty where nothing is drawn, as those cases skip the bounds.
        Rect bounds;
    } cases[] = {
        {"None", 0, 0.3f, 1.0f, {{300, 200}, {500, 300}}},
        {"Horizontal", 0, 0.5f, 0.5f, {{300, 200}, {400, 300}}},
        {"Horizontal", 1, 0.25f, 0.25f, {{450, 200}, {500, 300}}},
        {"Vertical", 1, 0.5f, 0.5f, {{300, 250}, {500, 300}}},
        {"Vertical", 0, 1.5f, 1.0f, {{300, 200}, {500, 300}}},  // clamped to 1
        {"Radial", 0, 0.25f, 0.25f, {{300, 200}, {400, 250}}},  // from the bottom, clockwise
        {"Radial", 2, 0.125f, 0.125f, {{400, 250}, {500, 300}}},
        {"Radial", 0, 0.75f, 0.75f, {{300, 200}, {500, 300}}},
        {"Radial", 0, 0.0f, 0.0f, {}},
        {"Horizontal", 0, -1.0f, 0.0f, {}},
    };
    for (const auto& c : cases) {
        Ui ui;
        // The case is spliced into the scene text, so the fill also passes through the loader; the
        // check on issues below catches a method name or number it does not accept.
        const std::string scene =
            std::string(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
          {"name": "Circle", "components": [{"type": "RectTransform", "size": [200, 100]},
           {"type": "Image", "fillMethod": ")") +
            c.method + R"(", "fillOrigin": )" + std::to_string(c.origin) + R"(, "fillAmount": )" +
            std::to_string(c.amount) + "}]}]}]}";
        ASSERT_TRUE(ui.load(scene));
        ASSERT_TRUE(ui.h.issues().empty()) << ui.h.issues().front().to_string();
        ui.frame();
        const Drawn d = drawn(ui.overlay());
        const std::string what =
            std::string(c.method) + " " + std::to_string(c.origin) + " " + std::to_string(c.amount);
        // 200 x 100 = 20000, so the tolerance of a thousandth allows 20 square pixels.
        EXPECT_NEAR(d.area / 20000.0f, c.area, 1e-3f) << what;
        // With nothing drawn the bounds keep their inside-out start values, and there is nothing
        // to compare.
        if (c.area > 0.0f) {
            EXPECT_NEAR(d.bounds.min.x, c.bounds.min.x, 0.01f) << what;
            EXPECT_NEAR(d.bounds.min.y, c.bounds.min.y, 0.01f) << what;
            EXPECT_NEAR(d.bounds.max.x, c.bounds.max.x, 0.01f) << what;
            EXPECT_NEAR(d.bounds.max.y, c.bounds.max.y, 0.01f) << what;
        }
    }
}

// Starts at amount 0, so the first visible triangles must come from the field written by code.
// Half of 100 x 100 is 5000.
TEST(Fill, GameCodeChangesShowInTheSameFrame) {
    Ui ui;
    ASSERT_TRUE(ui.load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Circle", "components": [{"type": "RectTransform", "size": [100, 100]},
                                        {"type": "Image", "fillMethod": "Radial", "fillAmount": 0}]}]}]})"));
    ui.frame();
    EXPECT_EQ(drawn(ui.overlay()).area, 0.0f);
    ui.h.get<Image>("UI/Circle")->fill_amount = 0.5f;
    ui.frame();
    EXPECT_NEAR(drawn(ui.overlay()).area, 5000.0f, 1.0f);
    // Deactivating must remove the vertices altogether, not just leave triangles without area.
    ui.object("UI/Circle").set_active(false);
    ui.frame();
    EXPECT_TRUE(ui.overlay().vertices().empty());
}

// Loads the default font through the same world the texts are drawn in, so measured and drawn
// widths come from one asset. A failed load is fatal in SetUp, and the test body is then skipped
// instead of using an empty font.
class Texts : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = ui.world().assets().load<Font>(Font::kDefault, &error);
        ASSERT_TRUE(font) << error;
    }
    Ui ui;
    // Declared after ui and so destroyed before it: the font is let go while the world it was
    // loaded from still exists.
    Asset<Font> font;
};

// Widths follow the size in proportion. A run is the sum of its advances plus one kerning for each
// neighbouring pair, so three letters have two.
TEST_F(Texts, MeasurementScalesWithSizeAndWrapsBetweenWords) {
    const float w20 = font->width("Hello there", 20.0f), w40 = font->width("Hello there", 40.0f);
    EXPECT_GT(w20, 50.0f);
    EXPECT_NEAR(w40, 2.0f * w20, 0.01f);
    EXPECT_NEAR(font->width("WWW", 30.0f),
                3.0f * font->advance('W', 30.0f) + 2.0f * font->kerning('W', 'W', 30.0f), 0.01f);
    EXPECT_EQ(font->width("", 30.0f), 0.0f);

    const std::string text = "one two three";
    // One unit more than the two words need: rounding cannot push "two" down, and "three" has no
    // room.
    const float fits = font->width("one two", 20.0f) + 1.0f;
    const Font::Layout l = font->layout(text, 20.0f, fits);
    ASSERT_EQ(l.lines.size(), 2u);
    // Lines are begin and end offsets into the text, the end not included. The space at the break
    // belongs to neither line: 0..7 and 8..13.
    EXPECT_EQ(text.substr(l.lines[0].begin, l.lines[0].end - l.lines[0].begin), "one two");
    EXPECT_EQ(text.substr(l.lines[1].begin, l.lines[1].end - l.lines[1].begin), "three");
    EXPECT_LE(l.width, fits);
    // A word wider than the width keeps a line of its own; a line break always breaks.
    EXPECT_EQ(font->layout("unbreakable", 20.0f, 10.0f).lines.size(), 1u);
    const Font::Layout three = font->layout("a\nb\nc", 20.0f, 0.0f);
    ASSERT_EQ(three.lines.size(), 3u);
    // Three lines have two steps between baselines, plus the ascent above the first and the
    // descent below the last. The descent is subtracted because it is counted as negative, as is
    // usual in TrueType fonts.
    EXPECT_NEAR(three.height, 2.0f * three.line_height + font->ascent(20.0f) - font->descent(20.0f), 0.01f);
}

TEST_F(Texts, DrawnWithinTheRectangleAtItsAlignment) {
    ASSERT_TRUE(ui.load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Line", "components": [{"type": "RectTransform", "size": [400, 60]},
                                      {"type": "Text", "text": "Pick-Up", "fontSize": 24, "alignment": "MiddleRight"}]}]}]})"));
    ui.frame();
    const Rect r = ui.rect("UI/Line");
    // The bounds are those of the drawn glyphs, not of the line's advances, hence the few pixels
    // of tolerance against the rectangle and the measured width.
    Drawn d = drawn(ui.overlay());
    EXPECT_TRUE(d.bounds.inside(r)) << d.bounds.min.x << " " << d.bounds.max.x;
    EXPECT_NEAR(d.bounds.max.x, r.max.x, 3.0f);
    EXPECT_NEAR(d.bounds.center().y, r.center().y, 6.0f);
    EXPECT_NEAR(d.bounds.width(), font->width("Pick-Up", 24.0f), 4.0f);

    // The same widget is reused with its fields written directly; the next frame must move the
    // text to the opposite corner and add the outline.
    Text* t = ui.h.get<Text>("UI/Line");
    t->alignment = TextAlignment::UpperLeft;
    t->outline = true;
    ui.frame();
    d = drawn(ui.overlay());
    EXPECT_NEAR(d.bounds.min.x, r.min.x, 3.0f) << "the outline reaches a little past the letters";
    EXPECT_NEAR(d.bounds.max.y, r.max.y, 8.0f);
    EXPECT_EQ(ui.overlay().vertices().size() % 54, 0u) << "each glyph drawn nine times, six vertices each";

    // Larger than glyphs are rasterised: drawn scaled up to the size asked for.
    t->outline = false;
    // The outline is off again so that only the size affects the height. Doubling 200 to 400 must
    // double what is drawn, within one percent.
    t->font_size = 200.0f;
    ui.frame();
    const float tall200 = drawn(ui.overlay()).bounds.height();
    t->font_size = 400.0f;
    ui.frame();
    EXPECT_NEAR(drawn(ui.overlay()).bounds.height() / tall200, 2.0f, 0.02f);
}

// An event is expected for a text that differs from the last one known. The authored "authored"
// therefore leaves none, while "Day 1" does, as it replaces the authored "Day" before the first
// frame.
TEST_F(Texts, ChangesAreTracedOnceEach) {
    ASSERT_TRUE(ui.load(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Info", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "authored"}]},
      {"name": "Banner", "active": false, "children": [{"name": "Day", "components": [{"type": "Text", "text": "Day"}]}]}]}]})"));
    Text* t = ui.h.get<Text>("UI/Info");
    // Set while its panel is hidden, as the day banner is at the start: seen all the same.
    ui.h.find("UI/Banner/Day")->get_component<Text>()->set_text("Day 1");
    // Run after each step, so that the changes are noticed one at a time and in order.
    ui.frame();
    t->set_text("I feel dizzy");
    ui.frame();
    t->text = "I feel dizzy";  // the same again: nothing new to see
    ui.frame();
    ui.object("UI/Info").set_active(false);
    t->text = "";  // hidden and cleared, as the info line does
    ui.frame();
    std::vector<std::string> seen;
    for (const TraceEvent* e : ui.h.events("text")) seen.push_back(e->str("widget") + ": " + e->str("text"));
    // The exact list also rules out extra events: the repeated sentence adds none, and clearing a
    // hidden text still adds one with an empty text.
    EXPECT_EQ(seen, (std::vector<std::string>{"UI/Banner/Day: Day 1", "UI/Info: I feel dizzy", "UI/Info: "}));
}

TEST(Fonts, MissingOrBrokenFontsAreReportedAndTextsStillRun) {
    // Declared first and so destroyed last, after the harness that reads from the folder.
    test::TempDir dir;
    std::filesystem::create_directories(std::filesystem::path(dir.path()) / "fonts");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // harness starts. The same goes for build.json.
    std::ofstream(std::filesystem::path(dir.path()) / "fonts" / "Broken.ttf")
        << "not a font at all, just some text";
    std::ofstream(std::filesystem::path(dir.path()) / "build.json") << R"({"scenes": []})";
    HarnessOptions options;
    options.content_dir = dir.path();
    // Built directly because the content folder has to be given at construction; the screen size
    // is then set by hand.
    Harness h(options);
    h.world().service<Screen>().set_size(800, 500);
    ASSERT_TRUE(
        h.load_scene_text(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "a", "font": "fonts/NoSuchFont"}]},
      {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "b", "font": "fonts/Broken"}]}]}]})",
                          "fonts.json"));
    // One issue for each text, in scene order: the missing file for A, the unreadable one for B.
    // Loading itself still succeeds.
    ASSERT_EQ(h.issues().size(), 2u);
    const LoadIssue& missing = h.issues()[0];
    EXPECT_EQ(missing.file, "fonts.json");
    EXPECT_EQ(missing.object, "UI/A");
    EXPECT_EQ(missing.field, "Text.font");
    EXPECT_NE(missing.message.find("fonts-dejavu-core"), std::string::npos) << missing.message;
    EXPECT_NE(h.issues()[1].message.find("not a TrueType font"), std::string::npos) << h.issues()[1].message;

    // Without a default font either, texts are not drawn, once said, and the game goes on.
    Warnings warnings;
    // The warnings are already being collected here, so the first failed attempt to load the
    // default font is counted.
    h.world().service<Interface>().set_default_font("fonts/NoDefaultHere");
    // Several frames, because the warning must come once and not with each frame.
    for (int i = 0; i < 3; ++i) {
        begin_platform_input_frame(h.world());
        h.step();
    }
    EXPECT_EQ(warnings.count("NoDefaultHere"), 1);
    EXPECT_TRUE(h.world().service<OverlayLayer>().vertices().empty());
    // Without a font a text measures as zero, so code that asks for its size still gets an answer.
    EXPECT_EQ(h.get<Text>("UI/A")->measure(100.0f), Vec2(0.0f));
}

}  // namespace
}  // namespace ld::test
