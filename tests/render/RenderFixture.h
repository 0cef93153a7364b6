#pragma once
// Render tests draw into a small hidden window (SDL's offscreen driver under CTest) and read the
// frame back. Without a GL context they are skipped with the reason.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Camera.h"
#include "platform/render/GlWindow.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "support/Harness.h"

namespace ld::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend std::ostream& operator<<(std::ostream& o, const Rgb& c) {
        return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

Rgb pixel(const Texture& image, int x, int y);  // x from the left, y from the top
int brightness(Rgb c);                          // the sum of the channels
bool near(Rgb a, Rgb b, int tolerance);

class RenderTest : public ::testing::Test {
public:
    static constexpr int kWidth = 160, kHeight = 100;

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    Harness& harness() { return *harness_; }
    World& world() { return harness_->world(); }
    Renderer& renderer() { return *renderer_; }
    // Loads scene text and expects it to load without a single issue.
    void load(std::string_view json);
    // Steps `frames` frames and returns the last one.
    std::shared_ptr<Texture> frame(int frames = 1);
    // Where a world point lands on the screen, in pixels from the top left.
    Vec2 on_screen(Vec3 world_point);

private:
    static GlWindow* window_;
    static std::string skip_reason_;
    std::unique_ptr<Harness> harness_;
    Renderer* renderer_ = nullptr;
};

// Compares with a PNG under tests/fixtures/render/golden; per channel up to `tolerance`, with at
// most `max_bad` of the pixels off. LD_UPDATE_GOLDEN=1 writes the image instead.
::testing::AssertionResult matches_golden(const Texture& image, const std::string& name,
                                          int tolerance = 6, double max_bad = 0.002);

}  // namespace ld::test
