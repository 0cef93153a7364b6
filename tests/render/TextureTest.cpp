#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Texture.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// A 3 x 2 image: red, green, blue on the top row, white, black, grey below.
std::shared_ptr<Texture> small_image() {
    auto t = std::make_shared<Texture>();
    t->width = 3;
    t->height = 2;
    t->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,  //
                 255, 255, 255, 255, 0, 0, 0, 255, 100, 100, 100, 255};
    return t;
}

TEST(Images, TheMipmapChainHalvesToOneTexelAveragingWhatEachCovers) {
    auto t = small_image();
    const auto& mips = t->mips();
    ASSERT_EQ(mips.size(), 1u) << "3 x 2, then 1 x 1";
    // The one texel covers the 2 x 2 at the top left (an odd width drops the last column).
    const std::vector<uint8_t> want{(255 + 0 + 255 + 0 + 2) / 4, (0 + 255 + 255 + 0 + 2) / 4, (0 + 0 + 255 + 0 + 2) / 4,
                                    255};
    EXPECT_EQ(mips[0], want);
    // A change of its pixels (a growing atlas) makes the chain again.
    t->pixels[0] = 0;
    ++t->version;
    EXPECT_NE(t->mips()[0], want);
}

// An image from a file knows its size at once and its pixels when asked; once the renderer has
// it, its pixels go and come back from the file.
TEST(Images, AnImageFromAFileIsReadWhenNeededGivenBackAndReadAgain) {
    TempDir dir;
    std::string error;
    std::filesystem::create_directories(dir.path() + "/textures");
    const std::string good = dir.path() + "/textures/small.png";
    ASSERT_TRUE(write_png(*small_image(), good, error)) << error;
    {
        // Its header whole, its image data cut short.
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream bad(dir.path() + "/textures/broken.png", std::ios::binary);
        bad << bytes.substr(0, 45);
    }
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "decoded as it loads" : "decoded when asked");
        Texture::decode_ahead(ahead);
        Assets assets(dir.path(), dir.path());
        auto t = assets.load<Texture>("textures/small", &error);
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(t->width, 3);
        EXPECT_EQ(t->height, 2);
        EXPECT_EQ(t->pixel(2, 0), (Color{0, 0, 1, 1}));
        t->release_pixels();
        EXPECT_TRUE(t->pixels.empty());
        EXPECT_EQ(t->pixel(0, 1), (Color{1, 1, 1, 1})) << "read again from the file";
        EXPECT_EQ(t->mips().size(), 1u);
    }
    Texture::decode_ahead(false);
    // One that breaks after its header says so once, with its path, when its pixels are wanted,
    // and is drawn with none.
    std::vector<std::string> warnings;
    const int listener = log::add_listener([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Warn) warnings.emplace_back(m);
    });
    Assets assets(dir.path(), dir.path());
    auto broken = assets.load<Texture>("textures/broken", &error);
    ASSERT_TRUE(broken) << error;
    EXPECT_EQ(broken->width, 3);
    broken->ready();
    broken->ready();
    EXPECT_TRUE(broken->pixels.empty());
    EXPECT_EQ(broken->pixel(0, 0), (Color{0, 0, 0, 0}));
    log::remove_listener(listener);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("broken.png"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace ld::test
