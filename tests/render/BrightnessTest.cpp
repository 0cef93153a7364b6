/*
 * Draws one scene at several brightness settings and compares the pictures pixel by pixel. The
 * first picture, taken before the setting is touched, is the reference for all the others. The
 * scene holds a grey wall, an interface mark in the top right corner and black background, so that
 * one frame shows the curve's effect on each.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"
#include "flow/Settings.h"
#include "platform/render/Screen.h"

namespace ld::test {
namespace {

using Brightness = RenderTest;

// The player's brightness is a curve over the whole picture, interface included (so the
// calibration marks show it): each channel c shows as c^(1/gamma). The usual brightness leaves
// the picture exactly as drawn, and costs no pass.
TEST_F(Brightness, TheCurveLiftsTheDarkOfTheWholePictureAndTheUsualOneChangesNothing) {
    load(R"({"objects": [
      {"name": "Camera", "position": [0, 0, -5], "components": [{"type": "Camera", "background": "#000000"}]},
      {"name": "Wall", "position": [-2, 0, 0], "scale": [3, 6, 1], "components": [
        {"type": "MeshRenderer", "mesh": "primitives/box", "color": "#404040", "unlit": true}]},
      {"name": "UI", "components": [{"type": "Canvas", "useSafeArea": false}], "children": [
        {"name": "Mark", "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [200, 200]},
          {"type": "Image", "color": [0.1, 0.1, 0.1, 1]}]}]}]})");
    const auto before = frame(2);
    const int draws = renderer().stats().draw_calls;
    world().service<Settings>().set(Settings::Id::Brightness, 1.0f);
    const auto usual = frame(2);
    EXPECT_EQ(usual->pixels, before->pixels) << "the usual brightness is the picture as drawn";
    EXPECT_EQ(renderer().stats().draw_calls, draws);

    world().service<Settings>().set(Settings::Id::Brightness, 2.0f);
    // Checked before the next frame is drawn: the setting reaches the screen as soon as it is set.
    EXPECT_FLOAT_EQ(world().service<Screen>().gamma(), 2.0f);
    const auto bright = frame(2);
    const Vec2 wall = on_screen(Vec3(-2, 0, 0));
    const int wx = static_cast<int>(wall.x), wy = static_cast<int>(wall.y);
    // With gamma 2 the exponent is 1/2, a square root: 64 becomes 255 * sqrt(64 / 255), about 128.
    const auto lifted = [](int v) { return static_cast<int>(std::lround(255.0 * std::sqrt(v / 255.0))); };
    // Expected values are worked out from the pixels as first drawn, not from the scene's colours,
    // so rounding in the drawing does not add to the error.
    const Rgb w0 = pixel(*before, wx, wy), m0 = pixel(*before, kWidth - 3, 2);
    ASSERT_TRUE(near(w0, Rgb{64, 64, 64}, 2)) << w0;
    EXPECT_TRUE(near(pixel(*bright, wx, wy), Rgb{lifted(w0.r), lifted(w0.g), lifted(w0.b)}, 3)) << pixel(*bright, wx, wy);
    EXPECT_TRUE(near(pixel(*bright, kWidth - 3, 2), Rgb{lifted(m0.r), lifted(m0.g), lifted(m0.b)}, 3))
        << "the interface too: " << pixel(*bright, kWidth - 3, 2);
    // The wall ends left of the centre, so this pixel is background. Zero stays zero under any
    // such curve.
    EXPECT_TRUE(near(pixel(*bright, kWidth / 2 + 30, kHeight / 2), Rgb{0, 0, 0}, 0)) << "black stays black";
    EXPECT_EQ(renderer().stats().draw_calls, draws + 1) << "one pass for the curve";

    world().service<Settings>().set(Settings::Id::Brightness, 0.5f);
    const Rgb dark = pixel(*frame(2), wx, wy);
    // Gamma 0.5 squares each channel: 64 falls to about 16, well past the 20 levels asked for.
    EXPECT_LT(dark.r, w0.r - 20) << "below 1 darkens";
    world().service<Settings>().set(Settings::Id::Brightness, 1.0f);
    EXPECT_EQ(frame(2)->pixels, before->pixels) << "and back exactly";
}

}  // namespace
}  // namespace ld::test
