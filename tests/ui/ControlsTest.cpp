#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/input/DeviceInput.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Slider.h"

namespace ld::test {
namespace {

// The phone layout in small: a joystick zone on the left half, the look pad on the right, a
// jump button and a sensitivity slider.
constexpr const char* kScene = R"({"objects": [
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Look", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "size": [0, 0]},
                                    {"type": "LookPad", "sensitivity": 0.01}]},
    {"name": "Stick", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]},
      {"type": "Joystick", "radius": 50, "background": "UI/Stick/Base", "handle": "UI/Stick/Base/Knob"}],
     "children": [{"name": "Base", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [100, 100], "size": [120, 120]},
        {"type": "Image"}], "children": [{"name": "Knob", "components": [{"type": "RectTransform", "size": [50, 50]}, {"type": "Image"}]}]}]},
    {"name": "Jump", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-16, 16], "size": [64, 64]},
      {"type": "Image"}, {"type": "Button", "virtualButton": "Jump"}]},
    {"name": "Sens", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [20, -20], "size": [200, 40]},
      {"type": "Image"}, {"type": "Slider", "value": 1, "minValue": 0, "maxValue": 2, "fill": "UI/Sens/Fill"}],
     "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, {"type": "Image"}]}]}
  ]}]})";

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.load(kScene));
        ASSERT_TRUE(ui.h.issues().empty()) << ui.h.issues().front().to_string();
        ui.frame();
    }
    float axis(const char* name) { return ui.controls().axis(name); }
    Ui ui;
};

TEST(JoystickDeflection, DeadZoneAndFullDeflection) {
    struct Case {
        Vec2 offset;  // dp, radius 60
        Vec2 expected;
    };
    const float past = (0.5f - 0.1f) / 0.9f;
    const Case cases[] = {
        {{5.9f, 0.0f}, {0.0f, 0.0f}},                 // just inside the dead zone (0.1 of 60)
        {{6.1f, 0.0f}, {0.1f / 60.0f / 0.9f, 0.0f}},  // just past it: small, not a jump to 0.1
        {{0.0f, 30.0f}, {0.0f, past}},
        {{0.0f, -60.0f}, {0.0f, -1.0f}},       // full at the radius
        {{-600.0f, 0.0f}, {-1.0f, 0.0f}},      // and no further
        {{60.0f, 60.0f}, {0.7071f, 0.7071f}},  // diagonals stay within the circle
    };
    for (const Case& c : cases) {
        const Vec2 v = Joystick::deflection(c.offset, 60.0f, 0.1f);
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(v.y, c.expected.y, 1e-3f) << c.offset.x << "," << c.offset.y;
    }
}

TEST_F(Controls, TheStickAppearsWhereTheThumbLandsAndGivesTheAxes) {
    const Vec2 land(250.0f, 200.0f);
    ui.down(1, land);
    ui.frame();
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    EXPECT_NEAR(ui.centre("UI/Stick/Base").x, land.x, 0.5f);
    EXPECT_NEAR(ui.centre("UI/Stick/Base").y, land.y, 0.5f);
    ui.move(1, land + Vec2(25.0f, 0.0f));
    ui.frame();
    EXPECT_NEAR(axis("Horizontal"), (0.5f - 0.1f) / 0.9f, 1e-3f);
    EXPECT_NEAR(ui.centre("UI/Stick/Base/Knob").x, land.x + 25.0f, 0.5f);
    ui.move(1, land + Vec2(0.0f, 200.0f));  // far past the radius, even out of the zone
    ui.frame();
    EXPECT_NEAR(axis("Vertical"), 1.0f, 1e-4f);
    EXPECT_NEAR(axis("Horizontal"), 0.0f, 1e-4f);
    EXPECT_NEAR(ui.centre("UI/Stick/Base/Knob").y, land.y + 50.0f, 0.5f);
    ui.up(1, land);
    ui.frame();
    EXPECT_EQ(axis("Vertical"), 0.0f);
    EXPECT_NEAR(ui.centre("UI/Stick/Base").x, 100.0f, 0.5f) << "back at its authored place";
}

TEST_F(Controls, MoveLookAndJumpAtOnce) {
    const Vec2 stick(200.0f, 150.0f), look(600.0f, 300.0f);
    const Vec2 jump = ui.centre("UI/Jump");
    ui.down(1, stick);
    ui.down(2, look);
    ui.frame();
    ui.move(1, stick + Vec2(0.0f, 50.0f));
    ui.move(2, look + Vec2(12.0f, -6.0f));
    ui.down(3, jump);
    ui.frame();
    EXPECT_NEAR(axis("Vertical"), 1.0f, 1e-4f);
    // A rate: 12 dp in a 1/60 s frame at sensitivity 0.01.
    EXPECT_NEAR(axis("MX"), 12.0f * 60.0f * 0.01f, 1e-2f);
    EXPECT_NEAR(axis("MY"), -6.0f * 60.0f * 0.01f, 1e-2f);
    EXPECT_TRUE(ui.world().input().cross_platform().button_down("Jump"));

    const auto& touches = ui.world().input().touches();
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[1].phase, Touch::Phase::Moved);
    EXPECT_NEAR(touches[1].delta.x, 12.0f, 0.01f);
    EXPECT_EQ(touches[2].phase, Touch::Phase::Began);

    // A resting finger on the look pad turns nothing; the stick keeps its deflection.
    ui.frame();
    EXPECT_EQ(axis("MX"), 0.0f);
    EXPECT_NEAR(axis("Vertical"), 1.0f, 1e-4f);
    ui.up(1, stick);
    ui.up(2, look);
    ui.up(3, jump);
    ui.frame(2);
    EXPECT_EQ(ui.world().input().touches().size(), 0u);
    EXPECT_EQ(axis("Vertical"), 0.0f);
}

TEST_F(Controls, KeyboardAndMouseDriveTheSameAxesAndButtons) {
    struct KeyCase {
        std::vector<SDL_Scancode> keys;
        float horizontal, vertical;
    };
    const KeyCase cases[] = {
        {{SDL_SCANCODE_W}, 0, 1},
        {{SDL_SCANCODE_S}, 0, -1},
        {{SDL_SCANCODE_A}, -1, 0},
        {{SDL_SCANCODE_RIGHT}, 1, 0},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_D}, 1, 1},
        {{SDL_SCANCODE_A, SDL_SCANCODE_D}, 0, 0},
    };
    for (const KeyCase& c : cases) {
        for (SDL_Scancode k : c.keys) ui.key(k, true);
        ui.frame();
        EXPECT_EQ(axis("Horizontal"), c.horizontal) << SDL_GetScancodeName(c.keys[0]);
        EXPECT_EQ(axis("Vertical"), c.vertical) << SDL_GetScancodeName(c.keys[0]);
        for (SDL_Scancode k : c.keys) ui.key(k, false);
        ui.frame();
        EXPECT_EQ(axis("Horizontal"), 0.0f);
        EXPECT_EQ(axis("Vertical"), 0.0f);
    }

    // The keyboard and the stick add up, within the stick's range.
    ui.key(SDL_SCANCODE_W, true);
    ui.down(1, Vec2(200.0f, 200.0f));
    ui.frame();
    ui.move(1, Vec2(200.0f, 250.0f));
    ui.frame();
    EXPECT_EQ(axis("Vertical"), 1.0f);
    ui.key(SDL_SCANCODE_W, false);
    ui.frame();
    EXPECT_NEAR(axis("Vertical"), 1.0f, 1e-4f) << "the thumb still holds it";
    ui.up(1, Vec2(200.0f, 250.0f));
    ui.frame();

    ui.key(SDL_SCANCODE_LSHIFT, true);
    ui.key(SDL_SCANCODE_SPACE, true);
    ui.key(SDL_SCANCODE_E, true);
    ui.frame();
    EXPECT_TRUE(ui.world().input().keys().button("LeftShift"));
    EXPECT_TRUE(ui.world().input().cross_platform().button_down("Jump"));
    EXPECT_TRUE(ui.controls().button_down("take"));
    for (SDL_Scancode k : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_SPACE, SDL_SCANCODE_E}) ui.key(k, false);
    ui.frame();
    EXPECT_FALSE(ui.world().input().keys().button("LeftShift"));
    EXPECT_FALSE(ui.controls().button("take"));

    // The mouse looks while its right button is held, and only then.
    const Vec2 at(400.0f, 250.0f);
    ui.mouse_motion(at, 10, 0);
    ui.frame();
    EXPECT_EQ(axis("MX"), 0.0f);
    ui.mouse_button(SDL_BUTTON_RIGHT, true, at);
    ui.mouse_motion(at + Vec2(10.0f, 5.0f), 10, -5);
    ui.frame();
    const float per_pixel = ui.world().service<DeviceInput>().settings.mouse_look * 60.0f;
    EXPECT_NEAR(axis("MX"), 10.0f * per_pixel, 1e-3f);
    EXPECT_NEAR(axis("MY"), 5.0f * per_pixel, 1e-3f) << "the mouse moving up looks up";
    ui.frame();
    EXPECT_EQ(axis("MX"), 0.0f);
    ui.mouse_button(SDL_BUTTON_RIGHT, false, at);
    // Tab locks the pointer: looking needs no button, until Escape frees it.
    ui.key(SDL_SCANCODE_TAB, true);
    ui.key(SDL_SCANCODE_TAB, false);
    ui.mouse_motion(at, -4, 0);
    ui.frame();
    EXPECT_NEAR(axis("MX"), -4.0f * per_pixel, 1e-3f);
    ui.key(SDL_SCANCODE_ESCAPE, true);
    ui.mouse_motion(at, -4, 0);
    ui.frame();
    EXPECT_EQ(axis("MX"), 0.0f);
    ui.key(SDL_SCANCODE_ESCAPE, false);

    // A left click works a widget like a finger.
    const Vec2 jump = ui.centre("UI/Jump");
    ui.mouse_button(SDL_BUTTON_LEFT, true, jump);
    ui.frame();
    EXPECT_TRUE(ui.world().input().cross_platform().button_down("Jump"));
    EXPECT_TRUE(ui.world().input().touches().empty()) << "the mouse is no finger";
    ui.mouse_button(SDL_BUTTON_LEFT, false, jump);
    ui.frame();
    EXPECT_FALSE(ui.world().input().cross_platform().button("Jump"));
}

// The pointer's travel before the right button went down never turns the view, even when both
// arrive within one frame; the look starts from where the button went down, even when the
// platform reports that place only with the press.
TEST_F(Controls, TheMouseLookStartsWhereTheRightButtonWentDown) {
    const float per_pixel = ui.world().service<DeviceInput>().settings.mouse_look * 60.0f;
    // Far across the window in a few motions, then the press at once, then a hold of 0.3 s.
    Vec2 at(100.0f, 100.0f);
    ui.mouse_motion(at, 0, 0);
    ui.frame();
    for (int i = 0; i < 4; ++i) {
        at += Vec2(150.0f, 70.0f);
        ui.mouse_motion(at, 150, -70);
    }
    ui.mouse_button(SDL_BUTTON_RIGHT, true, at);
    for (int i = 0; i < 18; ++i) {
        ui.frame();
        EXPECT_EQ(axis("MX"), 0.0f) << "frame " << i;
        EXPECT_EQ(axis("MY"), 0.0f) << "frame " << i;
    }
    ui.mouse_button(SDL_BUTTON_RIGHT, false, at);
    ui.frame();

    // Pressed 20 px on from the last motion the platform reported: the next motion's own travel
    // still counts from that last motion, the look from the press.
    ui.mouse_motion(Vec2(300.0f, 300.0f), 0, 0);
    ui.frame();
    ui.mouse_button(SDL_BUTTON_RIGHT, true, Vec2(320.0f, 300.0f));
    ui.mouse_motion(Vec2(330.0f, 300.0f), 30, 0);
    ui.frame();
    EXPECT_NEAR(axis("MX"), 10.0f * per_pixel, 1e-3f);
    ui.mouse_button(SDL_BUTTON_RIGHT, false, Vec2(330.0f, 300.0f));
    ui.frame();
}

TEST_F(Controls, FingersMakeNoMouseClicksAndTheMouseNoFingers) {
    const Vec2 jump = ui.centre("UI/Jump");
    // What the platform synthesises from the other device is ignored.
    ui.mouse_button(SDL_BUTTON_LEFT, true, jump, SDL_TOUCH_MOUSEID);
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = SDL_MOUSE_TOUCHID;
    e.tfinger.x = jump.x / 800.0f;
    e.tfinger.y = 1.0f - jump.y / 500.0f;
    feed_platform_event(ui.world(), e);
    ui.frame();
    EXPECT_FALSE(ui.world().input().cross_platform().button("Jump"));
    EXPECT_TRUE(ui.world().input().touches().empty());
    // A real finger presses once.
    ui.tap(jump);
    ui.frame();
    EXPECT_TRUE(ui.world().input().cross_platform().button_down("Jump"));
    EXPECT_EQ(ui.events("button", "event", "press"), 1);
}

TEST_F(Controls, AGamepadDrivesTheSameAxesAndButtons) {
    ui.pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -0.1f);  // resting slightly off centre
    ui.frame();
    EXPECT_EQ(axis("Vertical"), 0.0f);
    ui.pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);  // pushed away: forwards
    ui.pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
    ui.pad_button(SDL_CONTROLLER_BUTTON_A, true);
    ui.pad_button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
    ui.frame();
    EXPECT_NEAR(axis("Vertical"), 1.0f, 1e-3f);
    EXPECT_NEAR(axis("MX"), ui.world().service<DeviceInput>().settings.pad_look, 1e-3f);
    EXPECT_TRUE(ui.world().input().cross_platform().button_down("Jump"));
    EXPECT_TRUE(ui.world().input().keys().button("LeftShift"));
    ui.pad_button(SDL_CONTROLLER_BUTTON_A, false);
    ui.pad_button(SDL_CONTROLLER_BUTTON_LEFTSTICK, false);
    ui.pad_axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    ui.pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
    ui.frame();
    EXPECT_EQ(axis("Vertical"), 0.0f);
    EXPECT_EQ(axis("MX"), 0.0f);
    EXPECT_FALSE(ui.world().input().keys().button("LeftShift"));
}

TEST_F(Controls, LosingFocusLetsGoOfEverything) {
    ui.key(SDL_SCANCODE_W, true);
    ui.down(1, ui.centre("UI/Jump"));
    ui.down(2, Vec2(200.0f, 200.0f));
    ui.frame();
    ui.move(2, Vec2(200.0f, 260.0f));
    ui.frame();
    ASSERT_TRUE(ui.world().input().cross_platform().button("Jump"));
    release_platform_input(ui.world());
    ui.frame();
    EXPECT_FALSE(ui.world().input().cross_platform().button("Jump"));
    EXPECT_EQ(axis("Vertical"), 0.0f);
    ui.frame(2);
    EXPECT_EQ(axis("Vertical"), 0.0f) << "the W key is no longer held";
    EXPECT_TRUE(ui.world().input().touches().empty());
    EXPECT_EQ(ui.events("button", "event", "click"), 0);
    // The fingers' late lifts change nothing.
    ui.up(1, ui.centre("UI/Jump"));
    ui.up(2, Vec2(200.0f, 260.0f));
    ui.frame();
    EXPECT_EQ(ui.events("button", "event", "click"), 0);
}

TEST_F(Controls, TheSliderFollowsTheFingerWithinItsRange) {
    Slider* s = ui.h.get<Slider>("UI/Sens");
    const Rect r = ui.rect("UI/Sens");
    ui.down(1, Vec2(r.min.x + r.width() * 0.25f, r.center().y));
    ui.frame();
    EXPECT_NEAR(s->value, 0.5f, 1e-3f);
    ui.move(1, Vec2(r.max.x + 300.0f, r.center().y));  // beyond the end: the maximum
    ui.frame(2);
    EXPECT_EQ(s->value, 2.0f);
    EXPECT_NEAR(ui.rect("UI/Sens/Fill").width(), r.width(), 0.5f);
    ui.up(1, Vec2(r.max.x + 300.0f, r.center().y));
    ui.frame();

    s->whole_numbers = true;
    s->value = 0.6f;  // written by game code: kept in range and traced as it shows
    ui.frame();
    EXPECT_EQ(s->value, 1.0f);
    EXPECT_NEAR(ui.rect("UI/Sens/Fill").width(), r.width() * 0.5f, 0.5f);
    std::vector<double> traced;
    for (const TraceEvent* e : ui.h.events("slider")) traced.push_back(e->num("value"));
    EXPECT_EQ(traced, (std::vector<double>{0.5, 2.0, 1.0}));
}

}  // namespace
}  // namespace ld::test
