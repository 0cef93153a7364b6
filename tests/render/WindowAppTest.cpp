#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "RenderFixture.h"
#include "app/AppOptions.h"
#include "app/WindowActivity.h"
#include "app/WindowApp.h"
#include "platform/core/Registry.h"
#include "platform/render/Screen.h"

namespace ld::test {

// Asks for a resolution when its scene starts, as the game's quality settings do.
class AskResolution : public Component {
public:
    int width = 0, height = 0;
    void start() override { world().service<Screen>().set_resolution(width, height, true); }
};

LD_COMPONENT(AskResolution, c) {
    c.field("width", &AskResolution::width, "Requested width");
    c.field("height", &AskResolution::height, "Requested height");
}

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

// Minimised, hidden or sent to the background the window is not drawn and the loop only wakes a
// few times a second; the event that shows it again brings the drawing back at once. Losing the
// focus alone hides nothing.
TEST(WindowActivity, UnseenWindowsAreNotDrawnUntilTheyComeBack) {
    Harness h;
    ld::WindowActivity activity(h.world());
    auto window_event = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    auto app_event = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    const struct {
        SDL_Event event;
        bool seen;
    } steps[] = {
        {window_event(SDL_WINDOWEVENT_FOCUS_LOST), true},
        {window_event(SDL_WINDOWEVENT_MINIMIZED), false},
        {window_event(SDL_WINDOWEVENT_FOCUS_GAINED), false},
        {window_event(SDL_WINDOWEVENT_RESTORED), true},
        {window_event(SDL_WINDOWEVENT_HIDDEN), false},
        {window_event(SDL_WINDOWEVENT_SHOWN), true},
        {app_event(SDL_APP_DIDENTERBACKGROUND), false},
        {app_event(SDL_APP_DIDENTERFOREGROUND), true},
    };
    int changes = 0;
    for (const auto& s : steps) {
        changes += activity.on_event(s.event);
        EXPECT_EQ(activity.seen(), s.seen) << s.event.type << "/" << int(s.event.window.event);
    }
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(h.events("window").size(), 6u);
}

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

// The README's picture, rendered afresh at full size on every run into the build's screenshots
// folder (scripts/screenshot.sh writes the committed copy the same way).
TEST_F(WindowApp, TheReadmeRoomLoadsCleanlyAndIsDarkButReadable) {
    const auto folder = std::filesystem::path(LD_DEFAULT_ASSET_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "lit_room.png").string();
    AppOptions o = screenshot_of("lit_room", file);
    o.width = 800;
    o.height = 500;
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_window(o), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("[warn]"), std::string::npos) << log;
    auto image = read_png(file);
    ASSERT_NE(image, nullptr);
    // Mean brightness, and how much of the frame is near black or blown out.
    long total = 0, black = 0, white = 0;
    const long n = static_cast<long>(image->width) * image->height;
    for (size_t i = 0; i < image->pixels.size(); i += 4) {
        const int v = image->pixels[i] + image->pixels[i + 1] + image->pixels[i + 2];
        total += v;
        black += v < 3 * 8;
        white += v > 3 * 245;
    }
    EXPECT_GT(total / (3 * n), 20);
    EXPECT_LT(total / (3 * n), 110);
    EXPECT_LT(black, n / 4) << "most of the room reads";
    EXPECT_LT(white, n / 50);
}

TEST_F(WindowApp, ASceneGetsTheResolutionItAsksForUnlessTheSizeWasGiven) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/scenes");
    std::ofstream(dir.path() + "/scenes/ask.json") << R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "Quality", "components": [{"type": "AskResolution", "width": 120, "height": 75}]}]})";
    std::ofstream(dir.path() + "/build.json")
        << R"({"scenes": [{"name": "ask", "file": "scenes/ask.json"}]})";
    const std::string file = dir.path() + "/ask.png";
    AppOptions o = screenshot_of("ask", file);
    o.content_dir = dir.path();
    o.width = o.height = 0;
    ASSERT_EQ(run_window(o), 0);
    auto asked = read_png(file);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->width, 120);
    EXPECT_EQ(asked->height, 75);

    o.width = 100;
    o.height = 50;
    ASSERT_EQ(run_window(o), 0);
    auto given = read_png(file);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->width, 100) << "--size wins on desktop";
    EXPECT_EQ(given->height, 50);
}

TEST_F(WindowApp, ABadSceneOrPathIsAnErrorNotACrash) {
    TempDir dir;
    EXPECT_EQ(run_window(screenshot_of("no_such_scene", dir.path() + "/x.png")), 2);
    EXPECT_EQ(run_window(screenshot_of("lit_box", dir.path() + "/missing/folder/x.png")), 2);
}

}  // namespace
}  // namespace ld::test
