#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "RenderFixture.h"
#include "app/AppOptions.h"
#include "app/WindowApp.h"

namespace ld::test {
namespace {

std::shared_ptr<Texture> read_png(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    return Texture::decode(bytes.data(), bytes.size(), error);
}

AppOptions screenshot_of(const std::string& scene, const std::string& file) {
    AppOptions o;
    o.content_dir = std::string(LD_TEST_FIXTURE_DIR) + "/render/content";
    o.scene = scene;
    o.screenshot = file;
    o.frames = 3;
    o.width = RenderTest::kWidth;
    o.height = RenderTest::kHeight;
    return o;
}

class WindowApp : public RenderTest {};  // for the skip when there is no GL

// The application end to end: window, scene from the build list, frames, PNG.
TEST_F(WindowApp, AScreenshotOfTheLitBoxMatchesItsGoldenImage) {
    TempDir dir;
    const std::string file = dir.path() + "/lit_box.png";
    ASSERT_EQ(run_window(screenshot_of("lit_box", file)), 0);
    auto image = read_png(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, kWidth);
    EXPECT_EQ(image->height, kHeight);
    EXPECT_TRUE(matches_golden(*image, "lit_box"));
}

TEST_F(WindowApp, TheReadmeRoomLoadsCleanlyAndShowsItsLamp) {
    TempDir dir;
    const std::string file = dir.path() + "/lit_room.png";
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_window(screenshot_of("lit_room", file)), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("[warn]"), std::string::npos) << log;
    auto image = read_png(file);
    ASSERT_NE(image, nullptr);
    long total = 0;
    for (size_t i = 0; i < image->pixels.size(); i += 4) total += image->pixels[i] + image->pixels[i + 1] + image->pixels[i + 2];
    const double mean = static_cast<double>(total) / (3.0 * image->width * image->height);
    EXPECT_GT(mean, 15) << "dark but readable";
    EXPECT_LT(mean, 140);
}

TEST_F(WindowApp, ABadSceneOrPathIsAnErrorNotACrash) {
    TempDir dir;
    EXPECT_EQ(run_window(screenshot_of("no_such_scene", dir.path() + "/x.png")), 2);
    EXPECT_EQ(run_window(screenshot_of("lit_box", dir.path() + "/missing/folder/x.png")), 2);
}

}  // namespace
}  // namespace ld::test
