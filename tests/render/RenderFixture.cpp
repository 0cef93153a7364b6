/*
 * Gives each render test a fresh world and renderer on one shared hidden window, and the means to
 * judge the frames it draws. The window is opened by the first suite that needs it; when that
 * fails, the reason is kept and SetUp skips or fails each test with it. A test then loads a scene,
 * steps it with frame() and looks at the captured image by single pixels, by projected world
 * points or against a stored picture.
 */
#include "RenderFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/ImageFile.h"
#include "platform/render/Screen.h"

namespace ld::test {

// Opened once per test program and never closed: the GL driver stays loaded until the program
// exits, so LeakSanitizer can still name the driver's own allocations (suppressed below).
GlWindow* RenderTest::window_ = nullptr;
// Text here also marks that opening was tried and failed, so later suites do not try again.
std::string RenderTest::skip_reason_;

Rgb pixel(const Texture& image, int x, int y) {
    // No channel of a real pixel is -1, so a place outside the image can be told from a black one.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {-1, -1, -1};
    // Four bytes per pixel, row after row: in an image 160 wide, (2, 1) starts at (160 + 2) * 4 =
    // 648.
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

int brightness(Rgb c) {
    return c.r + c.g + c.b;
}

bool near(Rgb a, Rgb b, int t) {
    return std::abs(a.r - b.r) <= t && std::abs(a.g - b.g) <= t && std::abs(a.b - b.b) <= t;
}

void RenderTest::SetUpTestSuite() {
    if (window_ || !skip_reason_.empty()) return;
    GlWindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.hidden = true;
    o.resizable = false;
    o.vsync = false;
    o.allow_offscreen = true;
    // The pointer is released from its owner because the window has to outlive every suite.
    window_ = GlWindow::open(o, skip_reason_).release();
    if (!window_ && skip_reason_.empty()) skip_reason_ = "no window";
}

void RenderTest::TearDownTestSuite() {}

void RenderTest::SetUp() {
    // Both ways out return from SetUp, and the test body is then not run. TearDown still is, with
    // no harness made.
    if (!window_) {
        // A machine that must render (set it in CI) fails instead of skipping.
        if (const char* need = std::getenv("LD_REQUIRE_GL"); need && *need == '1')
            FAIL() << "no OpenGL ES 3.0 context (" << skip_reason_ << ") and LD_REQUIRE_GL=1";
        GTEST_SKIP() << "no OpenGL ES 3.0 context here (" << skip_reason_
                     << "); render tests skipped";
    }
    // GL calls go to the context that is current, so this comes before the renderer is made.
    window_->make_current();
    harness_ = std::make_unique<Harness>();
    world().service<Screen>().set_size(kWidth, kHeight);
    renderer_ = &world().add_service<Renderer>();
    ASSERT_TRUE(renderer_->ok()) << renderer_->error();
    renderer_->set_present(false);
}

void RenderTest::TearDown() {
    // The renderer belongs to the harness's world, so the pointer is cleared before the world
    // goes.
    renderer_ = nullptr;
    harness_.reset();  // the GPU side goes while the context is there
}

void RenderTest::load(std::string_view json) {
    // A failed ASSERT leaves this function alone; the test that called it goes on.
    ASSERT_TRUE(harness_->load_scene_text(json, "fixture.json"));
    for (const auto& i : harness_->issues()) ADD_FAILURE() << i.to_string();
}

std::shared_ptr<Texture> RenderTest::frame(int frames) {
    harness_->step(frames);
    return renderer_->capture();
}

Vec2 RenderTest::on_screen(Vec3 p) {
    Camera* c = Camera::drawing(world());
    // This lies outside the image, where pixel() answers with -1 in each channel.
    if (!c) return Vec2(-1.0f);
    const Vec4 clip = c->projection_matrix() * c->view_matrix() * Vec4(p, 1.0f);
    const Vec2 ndc = Vec2(clip) / clip.w;
    // Clip space runs from -1 to 1 with y up, pixels from the top: (0.5, 0.5) lands at (0.75 *
    // 160, 0.25 * 100) = (120, 25).
    return {(ndc.x * 0.5f + 0.5f) * kWidth, (0.5f - ndc.y * 0.5f) * kHeight};
}

::testing::AssertionResult matches_golden(const Texture& image, const std::string& name,
                                          int tolerance, double max_bad) {
    const std::string path = std::string(LD_TEST_FIXTURE_DIR) + "/render/golden/" + name + ".png";
    std::string error;
    if (const char* update = std::getenv("LD_UPDATE_GOLDEN"); update && *update == '1') {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!write_png(image, path, error)) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto golden = Texture::decode(bytes.data(), bytes.size(), error);
    const std::string actual =
        (std::filesystem::temp_directory_path() / (name + ".actual.png")).string();
    // Written before the checks, so each failure below can point to the frame or leave it there to
    // look at.
    write_png(image, actual, error);
    if (!golden)
        return ::testing::AssertionFailure()
               << path << ": " << error << " (this frame: " << actual << ")";
    // The loop below uses one offset for both images, so their sizes must agree first.
    if (golden->width != image.width || golden->height != image.height)
        return ::testing::AssertionFailure()
               << "size " << image.width << "x" << image.height << ", golden " << golden->width
               << "x" << golden->height;
    size_t bad = 0;
    int worst = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(image.pixels[i + c]) - int(golden->pixels[i + c])));
        worst = std::max(worst, d);
        // A pixel counts once, by its worst colour channel; alpha is not compared.
        if (d > tolerance) ++bad;
    }
    const double fraction = static_cast<double>(bad) / static_cast<double>(image.pixels.size() / 4);
    // At 160 x 100 there are 16000 pixels, so the default 0.002 lets 32 be off and fails at 33.
    if (fraction > max_bad)
        return ::testing::AssertionFailure()
               << fraction * 100 << "% of the pixels differ by more than " << tolerance
               << " (worst " << worst << "); this frame: " << actual;
    return ::testing::AssertionSuccess();
}

}  // namespace ld::test
