/*
 * Checks the blur twice: first the plain rule that turns an iteration count into a number of
 * passes, then the drawn picture. The drawn tests share a scene with a hard white-to-black edge
 * and read single pixels beside it, since light on the black side can only come from the blur.
 * Pass counts come from the renderer's statistics and are read after a frame is drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RenderFixture.h"
#include "platform/render/BlurEffect.h"
#include "platform/render/Overlay.h"

namespace ld::test {
namespace {

TEST(Blur, PassesAreTheIterationCountRoundedUp) {
    // Any fraction above a whole number costs a further pass, so 1.01 gives 2 and 7.3 gives 8.
    // Zero, negative values and NaN give none, and a huge count stops at kMaxPasses. NaN needs its
    // own case because converting it to an integer is undefined.
    const std::pair<float, int> cases[] = {{0.0f, 0},
                                           {-1.0f, 0},
                                           {0.2f, 1},
                                           {1.0f, 1},
                                           {1.01f, 2},
                                           {2.5f, 3},
                                           {7.0f, 7},
                                           {7.3f, 8},
                                           {1e9f, BlurEffect::kMaxPasses},
                                           {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [iterations, passes] : cases)
        EXPECT_EQ(BlurEffect::passes_for(iterations), passes) << iterations;
}

using BlurDrawing = RenderTest;

// A white half and a black half meeting in the middle of an orthographic view: the blur shows as
// light spilling across the edge.
constexpr const char* kEdge = R"({"objects": [
    {"name": "Eyes", "components": [
        {"type": "Camera", "orthographic": true, "orthographicSize": 1, "background": "#000000"},
        {"type": "BlurEffect", "iterations": 0}]},
    {"name": "Other", "components": [{"type": "Camera", "depth": -1}, {"type": "BlurEffect", "iterations": 5}]},
    {"name": "White", "position": [-2, 0, 1], "scale": [4, 4, 1], "components": [
        {"type": "MeshRenderer", "mesh": "primitives/quad", "unlit": true}]}]})";

TEST_F(BlurDrawing, TheDrawnBlurFollowsTheIterationCount) {
    load(kEdge);
    BlurEffect* blur = harness().get<BlurEffect>("Eyes");
    // The white quad is 4 wide and centred at x = -2, so it ends at 0, the middle column.
    const int x = kWidth / 2 + 3;  // just on the black side
    // Starts below any pixel value so that the first blurred case passes. It is updated only when
    // there are passes, and those cases come in rising order.
    int previous_spill = -1;
    const std::pair<float, int> cases[] = {{0.0f, 0}, {-2.0f, 0}, {0.2f, 1},
                                           {1.0f, 1}, {2.5f, 3},  {6.0f, 6}};
    for (auto [iterations, passes] : cases) {
        SCOPED_TRACE(iterations);
        blur->iterations = iterations;
        auto image = frame();
        EXPECT_EQ(renderer().stats().blur_passes, passes)
            << "only the drawing camera's blur counts";
        const int spill = pixel(*image, x, kHeight / 2).r;
        if (passes == 0) {
            EXPECT_EQ(spill, 0);
            EXPECT_EQ(pixel(*image, kWidth / 2 - 1, kHeight / 2).r, 255) << "sharp";
        } else {
            EXPECT_GT(spill, 10);
            EXPECT_GE(spill, previous_spill) << "more passes spread further";
            previous_spill = spill;
        }
    }
    blur->set_enabled(false);
    frame();
    EXPECT_EQ(renderer().stats().blur_passes, 0) << "a disabled blur does nothing";
}

TEST_F(BlurDrawing, TheOverlayStaysSharpOverTheBlur) {
    load(kEdge);
    harness().get<BlurEffect>("Eyes")->iterations = 4;
    auto& overlay = world().service<OverlayLayer>();
    // The overlay counts y from the bottom and the image from the top, so the quad's lowest row,
    // 40, is image row kHeight - 1 - 40, the kHeight - 41 read below. Its left edge is column 90,
    // which makes 89 the first column outside.
    overlay.add_quad(nullptr, {90, 40}, {110, 60}, {0, 0}, {1, 1}, Color{1, 0, 1, 1});
    auto image = frame();
    EXPECT_TRUE(near(pixel(*image, 90, kHeight - 41), {255, 0, 255}, 0))
        << "the quad's own edge is crisp";
    EXPECT_FALSE(near(pixel(*image, 89, kHeight - 41), {255, 0, 255}, 60))
        << "the scene shows just outside it";
}

}  // namespace
}  // namespace ld::test
