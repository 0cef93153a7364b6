#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/Screen.h"

namespace ld::test {
namespace {

using ScaledFrame = RenderTest;

// A phone's quality setting: the scene is drawn at a quarter of the screen's size and scaled up to
// fill it, with the interface drawn on top at the screen's own size, in its place.
TEST_F(ScaledFrame, TheSceneIsDrawnSmallerAndScaledUpUnderAFullSizeInterface) {
    load(R"({"objects": [
      {"name": "Camera", "position": [0, 0, -5], "components": [{"type": "Camera", "background": "#000000"}]},
      {"name": "Box", "position": [-1.5, 0, 0], "components": [
        {"type": "MeshRenderer", "mesh": "primitives/box", "color": "#ff2020", "unlit": true}]},
      {"name": "UI", "components": [{"type": "Canvas", "useSafeArea": false}], "children": [
        {"name": "Corner", "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [100, 100]},
          {"type": "Image", "color": "#20ff20"}]}]}]})");
    const auto full = frame(2);
    world().service<Screen>().set_render_size(kWidth / 4, kHeight / 4);
    const auto scaled = frame(2);
    ASSERT_EQ(scaled->width, kWidth);
    ASSERT_EQ(scaled->height, kHeight);
    EXPECT_EQ(renderer().stats().width, kWidth);
    const Vec2 box = on_screen(Vec3(-1.5f, 0.0f, 0.0f));
    const int bx = static_cast<int>(box.x), by = static_cast<int>(box.y);
    EXPECT_TRUE(near(pixel(*scaled, bx, by), pixel(*full, bx, by), 12)) << "the box in the same place";
    EXPECT_TRUE(near(pixel(*scaled, kWidth / 2 + 20, kHeight / 2), Rgb{0, 0, 0}, 12));
    // 100 dp at 0.2 px per dp: a 20-pixel square in the top right corner, edge sharp at full size.
    EXPECT_TRUE(near(pixel(*scaled, kWidth - 2, 1), Rgb{32, 255, 32}, 12));
    EXPECT_TRUE(near(pixel(*scaled, kWidth - 19, 18), Rgb{32, 255, 32}, 12));
    EXPECT_TRUE(near(pixel(*scaled, kWidth - 22, 21), Rgb{0, 0, 0}, 12));
    world().service<Screen>().set_render_size(0, 0);
    const auto again = frame(2);
    EXPECT_TRUE(near(pixel(*again, bx, by), pixel(*full, bx, by), 4));
}

}  // namespace
}  // namespace ld::test
