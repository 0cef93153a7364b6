#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LookPad.h"

namespace ld::test {
namespace {

// A look pad over the whole screen and, on top of it, buttons at the bottom right (64 dp, 16 dp
// apart) and a menu button at the top left bound to operations.
constexpr const char* kScene = R"({"objects": [
  {"name": "Target", "components": [{"type": "CallTarget"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Look", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                                    {"type": "LookPad"}]},
    {"name": "Take", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-16, 16], "size": [64, 64]},
      {"type": "Image"}, {"type": "Button", "virtualButton": "take"}]},
    {"name": "Locked", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-96, 16], "size": [64, 64]},
      {"type": "Image"}, {"type": "Button", "virtualButton": "drop", "interactable": false}]},
    {"name": "Cable", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-176, 16], "size": [64, 64]},
      {"type": "Image"}, {"type": "Button", "virtualButton": "cable1"}]},
    {"name": "Menu", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [16, -16], "size": [120, 48]},
      {"type": "Image"}, {"type": "Button", "key": "Escape", "onClick": [
        {"target": "Target", "method": "Bump"},
        {"target": "Target", "method": "SetNumber", "number": 7},
        {"target": "Target", "method": "Say", "text": "paused"},
        {"target": "Target", "method": "SetFlag", "flag": true},
        {"target": "Target", "method": "Give", "object": "UI/Take"}]}]},
    {"name": "Panel", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]},
      {"type": "Image", "raycastTarget": true, "color": [0, 0, 0, 0.8]}]}
  ]}]})";

class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.load(kScene));
        ASSERT_TRUE(ui.h.issues().empty()) << ui.h.issues().front().to_string();
        ui.frame();
        target = ui.h.get<CallTarget>("Target");
    }
    Ui ui;
    CallTarget* target = nullptr;
};

TEST_F(Buttons, ATapPressesTheVirtualButtonForExactlyOneFrame) {
    ui.tap(ui.centre("UI/Take"));
    ui.frame();
    EXPECT_TRUE(ui.controls().button_down("take"));
    EXPECT_TRUE(ui.controls().button("take"));
    ui.frame();
    EXPECT_FALSE(ui.controls().button_down("take"));
    EXPECT_FALSE(ui.controls().button("take"));
    EXPECT_TRUE(ui.controls().button_up("take"));
    ui.frame();
    EXPECT_FALSE(ui.controls().button_up("take"));
    EXPECT_EQ(ui.events("button", "event", "press"), 1);
    EXPECT_EQ(ui.events("button", "event", "release"), 1);
    // The look pad below never saw the finger.
    EXPECT_EQ(ui.controls().axis("MX"), 0.0f);
}

TEST_F(Buttons, AHeldFingerHoldsUntilItLiftsOrSlidesOff) {
    const Vec2 c = ui.centre("UI/Take");
    ui.down(1, c);
    ui.frame();
    EXPECT_TRUE(ui.controls().button_down("take"));
    for (int i = 0; i < 5; ++i) {
        ui.move(1, c + Vec2(static_cast<float>(i), 0.0f));
        ui.frame();
        EXPECT_TRUE(ui.controls().button("take")) << i;
        EXPECT_FALSE(ui.controls().button_down("take")) << i;
    }
    ui.up(1, c);
    ui.frame();
    EXPECT_FALSE(ui.controls().button("take"));

    // Sliding off lets go at once, and sliding back does not press again.
    ui.down(2, c);
    ui.frame();
    ui.move(2, c + Vec2(-200.0f, 200.0f));
    ui.frame();
    EXPECT_FALSE(ui.controls().button("take"));
    ui.move(2, c);
    ui.frame();
    EXPECT_FALSE(ui.controls().button("take"));
    ui.up(2, c);
    ui.frame();
}

TEST_F(Buttons, OnlyShownInteractableButtonsDoAnything) {
    // Not interactable: nothing, and the touch does not reach the look pad below either.
    const Vec2 locked = ui.centre("UI/Locked");
    ui.down(1, locked);
    ui.frame();
    ui.move(1, locked + Vec2(30.0f, 0.0f));
    ui.frame();
    EXPECT_FALSE(ui.controls().button("drop"));
    EXPECT_EQ(ui.controls().axis("MX"), 0.0f);
    ui.up(1, locked);
    ui.frame();

    // Hidden: its place belongs to what lies below, here the look pad.
    const Vec2 spot(800.0f - 176.0f - 32.0f, 48.0f);
    EXPECT_FALSE(ui.ui().rect_of(ui.object("UI/Cable")));
    ui.down(2, spot);
    ui.frame();
    ui.move(2, spot + Vec2(30.0f, 0.0f));
    ui.frame();
    EXPECT_FALSE(ui.controls().button("cable1"));
    EXPECT_GT(ui.controls().axis("MX"), 0.0f);
    ui.up(2, spot);
    ui.frame();

    // A panel that takes touches keeps them from the look pad below.
    ui.object("UI/Panel").set_active(true);
    ui.down(6, Vec2(100.0f, 250.0f));
    ui.frame();
    ui.move(6, Vec2(140.0f, 250.0f));
    ui.frame();
    EXPECT_EQ(ui.controls().axis("MX"), 0.0f);
    ui.up(6, Vec2(140.0f, 250.0f));
    ui.object("UI/Panel").set_active(false);
    ui.frame();

    // Shown, it takes the touch; hidden while held, it lets go at once.
    ui.object("UI/Cable").set_active(true);
    ui.down(3, spot);
    ui.frame();
    EXPECT_TRUE(ui.controls().button_down("cable1"));
    ui.object("UI/Cable").set_active(false);
    ui.frame();
    EXPECT_FALSE(ui.controls().button("cable1"));
    EXPECT_TRUE(ui.controls().button_up("cable1"));

    // Made not interactable while held (a plain field write): lets go too, without a click.
    ui.down(4, ui.centre("UI/Take"));
    ui.frame();
    ui.h.get<Button>("UI/Take")->interactable = false;
    ui.frame();
    ui.frame();
    EXPECT_FALSE(ui.controls().button("take"));
    ui.up(4, ui.centre("UI/Take"));
    ui.h.get<Button>("UI/Take")->interactable = true;
    ui.frame();

    // The whole canvas switched off under a finger and a key: both let go, neither clicks.
    ui.down(5, ui.centre("UI/Take"));
    ui.key(SDL_SCANCODE_ESCAPE, true);
    ui.frame();
    ASSERT_TRUE(ui.controls().button("take"));
    ui.object("UI").get_component<Canvas>()->set_enabled(false);
    ui.frame();
    EXPECT_FALSE(ui.controls().button("take"));
    ui.key(SDL_SCANCODE_ESCAPE, false);
    ui.up(5, Vec2(0.0f));
    ui.frame();
    EXPECT_EQ(target->bumps, 0);
    EXPECT_EQ(ui.events("button", "event", "click"), 0);
}

TEST_F(Buttons, AClickCallsTheBoundOperationsWithTheirArguments) {
    ui.tap(ui.centre("UI/Menu"));
    ui.frame(2);
    EXPECT_EQ(target->bumps, 1);
    EXPECT_EQ(target->number, 7);
    EXPECT_EQ(target->said, "paused");
    EXPECT_TRUE(target->flag);
    EXPECT_EQ(target->given, &ui.object("UI/Take"));
    EXPECT_EQ(ui.events("button", "event", "call"), 5);

    // A finger that slides off before lifting is no click.
    const Vec2 c = ui.centre("UI/Menu");
    ui.down(1, c);
    ui.frame();
    ui.move(1, c + Vec2(0.0f, -150.0f));
    ui.up(1, c + Vec2(0.0f, -150.0f));
    ui.frame(2);
    EXPECT_EQ(target->bumps, 1);

    // Its key (here Escape) clicks it on release, as a finger does; also while the game is paused.
    ui.world().time().set_time_scale(0.0f);
    ui.key(SDL_SCANCODE_ESCAPE, true);
    ui.frame();
    EXPECT_EQ(target->bumps, 1);
    ui.key(SDL_SCANCODE_ESCAPE, false);
    ui.frame();
    EXPECT_EQ(target->bumps, 2);
}

TEST(ButtonCalls, ABindingToNothingWarnsWithObjectAndFieldAndClicksSafely) {
    Ui ui;
    Warnings warnings;
    const std::vector<std::string>& lines = warnings.lines;
    ASSERT_TRUE(ui.load(R"({"objects": [{"name": "Target", "components": [{"type": "CallTarget"}]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bad", "components": [{"type": "RectTransform", "size": [100, 60]}, {"type": "Button",
          "onClick": [{"target": "Target", "method": "Bumpp"}, {"method": "Bump"}, {"target": "Target", "method": "Bump"}]}]}]}]})"));
    ui.frame();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("object \"UI/Bad\": field \"Button.onClick[0].method\""), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("\"Bumpp\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Button.onClick[1].target"), std::string::npos) << lines[1];
    ui.tap(ui.centre("UI/Bad"));
    ui.frame(2);
    EXPECT_EQ(ui.h.get<CallTarget>("Target")->bumps, 1);  // the good binding still runs
}

TEST_F(Buttons, KeysPressTheShownButtonOfTheirVirtualName) {
    // F stands for every device button; it presses the one shown and nothing while none is.
    ui.key(SDL_SCANCODE_F, true);
    ui.frame();
    EXPECT_FALSE(ui.controls().button("cable1"));
    ui.key(SDL_SCANCODE_F, false);
    ui.frame();
    ui.object("UI/Cable").set_active(true);
    ui.key(SDL_SCANCODE_F, true);
    ui.frame();
    EXPECT_TRUE(ui.controls().button_down("cable1"));
    ui.frame(3);
    EXPECT_TRUE(ui.controls().button("cable1"));
    ui.key(SDL_SCANCODE_F, false);
    ui.frame();
    EXPECT_FALSE(ui.controls().button("cable1"));
    // The pad's Y stands for F.
    ui.pad_button(SDL_CONTROLLER_BUTTON_Y, true);
    ui.frame();
    EXPECT_TRUE(ui.controls().button_down("cable1"));
    ui.pad_button(SDL_CONTROLLER_BUTTON_Y, false);
    ui.frame();
    EXPECT_FALSE(ui.controls().button("cable1"));
    EXPECT_EQ(ui.events("button", "via", "pad"), 2);
    // Q stands for drop, whose button is not interactable: nothing.
    ui.key(SDL_SCANCODE_Q, true);
    ui.frame();
    EXPECT_FALSE(ui.controls().button("drop"));
    ui.key(SDL_SCANCODE_Q, false);
    ui.frame();
}

TEST_F(Buttons, AFingerAndAKeyShareOneHold) {
    const Vec2 c = ui.centre("UI/Take");
    ui.down(1, c);
    ui.frame();
    ui.key(SDL_SCANCODE_E, true);
    ui.frame();
    ui.key(SDL_SCANCODE_E, false);
    ui.frame(2);
    EXPECT_TRUE(ui.controls().button("take")) << "the finger still holds it";
    EXPECT_FALSE(ui.controls().button_down("take"));
    ui.up(1, c);
    ui.frame();
    EXPECT_FALSE(ui.controls().button("take"));
    EXPECT_EQ(ui.events("button", "event", "press"), 1);
}

TEST_F(Buttons, KeyLabelsAppearOnceAKeyboardIsUsed) {
    auto quads = [&] { return ui.overlay().vertices().size(); };
    ui.frame();
    const size_t by_touch = quads();
    ui.key(SDL_SCANCODE_LSHIFT, true);
    ui.frame();
    EXPECT_GT(quads(), by_touch);
    ui.tap(Vec2(300.0f, 300.0f));
    ui.frame(2);
    EXPECT_EQ(quads(), by_touch);
}

}  // namespace
}  // namespace ld::test
