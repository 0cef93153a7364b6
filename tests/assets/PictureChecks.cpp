// Checks of the generated textures and interface sprites: present under the names the scenes
// use, the right shape of picture, tileable surfaces, and sprites that do their job on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AssetFiles.h"

namespace ld::test {
namespace {

// Loads each generated PNG by name from the asset directory and judges its decoded pixels against
// tolerances, so the art may be redrawn as long as it still does its job. The lists of names drive
// everything: the textures feed a parameterised suite, while the sprite tests loop over their
// lists and add the file prefixes. A new asset is therefore checked only once its name is listed
// here. Small helpers turn pixels into brightness, mean alpha or a distance between two pictures,
// and the tests share no changing state, so they can run in any order.
const std::vector<std::string> kTextures = {"wood_planks", "floorboards", "tiles", "wallpaper",
                                            "plaster",     "concrete",    "metal", "rust",
                                            "fabric",      "grass",       "dirt"};
// One round button per action and per kind of device button (tools/README.md maps the virtual
// button names onto these).
const std::vector<std::string> kButtons = {
    "take",  "drop",  "hide", "crouch",   "getup",      "trap",  "door",   "unlock",
    "card",  "cut",   "gear", "valve",    "wrench",     "lever", "crank",  "pump",
    "craft", "saw",   "rip",  "nail",     "guillotine", "melon", "tape",   "tv",
    "piano", "radio", "bat",  "crossbow", "knife",      "mask",  "unmask", "jump",
    "pause", "close"};
// These are whole file names without the extension, whereas the entries of kButtons and kLoadout
// get "button_" or "loadout_" put in front when loaded.
const std::vector<std::string> kOtherSprites = {
    "crosshair",  "crosshair_big", "joystick_base", "joystick_knob", "trap_circle", "blood_screen",
    "blood_trap", "blood_decal",   "gas_mask",      "fade",          "key",         "icon",
    "interstitial", "tick",        "key_badge"};
// The menu's loadout: one tile per choice of the hunter's costume and the usual outfit.
const std::vector<std::string> kLoadout = {
    "batsaw",    "scythe2",    "scythe",      "katana",    "batred",    "batgreen", "batpink",  "pinkclots",
    "greenclots", "orangeclots", "jasonmask", "clownmask", "bullmask", "foxmask", "tommymask", "usual"};

Picture sprite(const std::string& name) {
    return read_png(asset_dir() + "/sprites/" + name + ".png");
}
Picture texture(const std::string& name) {
    return read_png(asset_dir() + "/textures/" + name + ".png");
}

// The weights add up to 1, so the result stays on the 0 to 255 scale of the channels. Alpha is
// ignored: a clear pixel still counts with its stored colour.
double luma(const Picture& p, int x, int y) {
    return 0.3 * p.at(x, y, 0) + 0.59 * p.at(x, y, 1) + 0.11 * p.at(x, y, 2);
}

// Mean difference of RGBA between two pictures of one size, 0 to 255.
double difference(const Picture& a, const Picture& b) {
    double d = 0;
    // Indexes b by the length of a, so both need the same size and channels. The callers ask for
    // more than 3.0, which takes a full 255 change in every channel of over one pixel in 85.
    for (std::size_t i = 0; i < a.px.size(); ++i) d += std::abs(int(a.px[i]) - int(b.px[i]));
    return d / static_cast<double>(a.px.size());
}

// The rectangle is half-open: x1 and y1 are left out, so passing width and height covers the whole
// picture. It must hold at least one pixel, or the mean is 0 / 0.
double mean_alpha(const Picture& p, int x0, int y0, int x1, int y1) {
    double s = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) s += p.alpha(x, y), ++n;
    return s / n;
}

class EveryTexture : public testing::TestWithParam<std::string> {};

TEST_P(EveryTexture, IsAnOpaqueSquarePowerOfTwoWithDetail) {
    const Picture p = texture(GetParam());
    EXPECT_EQ(p.width, p.height);
    // A power of two has a single bit set, so taking 1 away leaves no bit in common: 256 & 255 is
    // 0, but 300 & 299 is 296.
    EXPECT_EQ(p.width & (p.width - 1), 0);
    EXPECT_GE(p.width, 256);
    EXPECT_EQ(p.channels, 3);
    // The deviation needs the finished mean, hence two passes. Half the pixels at luma 100 and
    // half at 110 give a deviation of 5 and pass; 100 and 106 give 3 and count as flat.
    double mean = 0, var = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) mean += luma(p, x, y);
    mean /= p.width * p.height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) var += std::pow(luma(p, x, y) - mean, 2);
    EXPECT_GT(std::sqrt(var / (p.width * p.height)), 4.0) << "a flat colour";
}

TEST_P(EveryTexture, TilesWithoutASeam) {
    // Across the wrap, neighbouring pixels must differ no more than neighbours inside do.
    const Picture p = texture(GetParam());
    // One size serves both directions, relying on the textures being square.
    const int n = p.width;
    auto column_step = [&](int x0, int x1) {
        double d = 0;
        for (int y = 0; y < n; ++y) d += std::abs(luma(p, x0, y) - luma(p, x1, y));
        return d / n;
    };
    auto row_step = [&](int y0, int y1) {
        double d = 0;
        for (int x = 0; x < n; ++x) d += std::abs(luma(p, x, y0) - luma(p, x, y1));
        return d / n;
    };
    double inside_x = 0, inside_y = 0;
    for (int i = 1; i < n; ++i) inside_x += column_step(i - 1, i), inside_y += row_step(i - 1, i);
    inside_x /= n - 1, inside_y /= n - 1;
    // The limit follows the texture's own roughness: a mean inside step of 3 allows 7 across the
    // wrap. The added 1 leaves some room for very smooth textures, whose inside steps are close to
    // 0.
    EXPECT_LE(column_step(n - 1, 0), 2 * inside_x + 1) << "seam between right and left edges";
    EXPECT_LE(row_step(n - 1, 0), 2 * inside_y + 1) << "seam between bottom and top edges";
}

INSTANTIATE_TEST_SUITE_P(Generated, EveryTexture, testing::ValuesIn(kTextures));

TEST(Sprites, EveryNamedSpriteIsAnRgbaPictureWithSomethingOnIt) {
    std::vector<std::string> all = kOtherSprites;
    for (const std::string& b : kButtons) all.push_back("button_" + b);
    for (int i = 1; i <= 10; ++i) all.push_back("card" + std::to_string(i));
    for (const std::string& l : kLoadout) all.push_back("loadout_" + l);
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        const Picture p = sprite(name);
        EXPECT_EQ(p.channels, 4);
        // A mean of 5 is reached by opaque paint on about 2% of the area, so thin shapes pass and
        // an empty picture fails.
        EXPECT_GT(mean_alpha(p, 0, 0, p.width, p.height), 5.0);
    }
    const Picture icon = sprite("icon");
    EXPECT_EQ(icon.width, 64);
    EXPECT_EQ(icon.height, 64);
}

TEST(Sprites, TheCrosshairsAreCentredAndTheBigOneIsBigger) {
    // Finds the centre of the sprite weighted by alpha, then its reach from that centre as a
    // fraction of the width. The added 0.5 measures from pixel centres, so a symmetrical sprite 64
    // wide centres on exactly 32.
    auto centre_and_extent = [](const Picture& p, double& cx, double& cy, double& extent) {
        double w = 0;
        cx = cy = extent = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                w += p.alpha(x, y), cx += p.alpha(x, y) * (x + 0.5),
                    cy += p.alpha(x, y) * (y + 0.5);
        cx /= w, cy /= w;
        // Needs the finished centre, so it is a second pass. Only pixels more than half opaque
        // count, which keeps a faint glow from stretching the reach.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.alpha(x, y) > 128)
                    extent = std::max(extent, std::hypot(x + 0.5 - cx, y + 0.5 - cy) / p.width);
    };
    double nx, ny, ne, bx, by, be;
    const Picture normal = sprite("crosshair"), big = sprite("crosshair_big");
    centre_and_extent(normal, nx, ny, ne);
    centre_and_extent(big, bx, by, be);
    EXPECT_NEAR(nx, normal.width / 2.0, 0.5);
    EXPECT_NEAR(ny, normal.height / 2.0, 0.5);
    EXPECT_NEAR(bx, big.width / 2.0, 0.5);
    EXPECT_NEAR(by, big.height / 2.0, 0.5);
    // Multiplying by the width turns the fractions back into pixels: a normal reach of 0.25 in a
    // 64 pixel sprite is 16, so the big one must reach beyond 32.
    EXPECT_GT(be * big.width, 2 * ne * normal.width) << "the big crosshair must read as bigger";
}

TEST(Sprites, ButtonsAreRoundAndNoTwoIconsAreAlike) {
    std::vector<Picture> buttons;
    // Keeps the order of kButtons, because the messages below name a picture by its index in that
    // list.
    for (const std::string& b : kButtons) buttons.push_back(sprite("button_" + b));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Picture& p = buttons[i];
        SCOPED_TRACE(kButtons[i]);
        EXPECT_EQ(p.width, p.height);
        EXPECT_LT(p.alpha(1, 1), 10) << "corners of a round button are clear";
        EXPECT_LT(p.alpha(p.width - 2, p.height - 2), 10);
        EXPECT_GT(p.alpha(p.width / 2, p.height / 8), 100) << "the disc reaches near the edge";
        // Starting below i compares each pair once and never a button with itself.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(difference(p, buttons[j]), 3.0) << kButtons[j] << " has the same icon";
    }
}

TEST(Sprites, OverlaysCoverTheEdgesAndLeaveTheViewClear) {
    for (const char* name : {"blood_screen", "blood_trap"}) {
        SCOPED_TRACE(name);
        const Picture p = sprite(name);
        const int w = p.width, h = p.height;
        // Samples the middle fifth each way, pixels 200 to 299 of 500, where the player looks.
        EXPECT_LT(mean_alpha(p, w * 2 / 5, h * 2 / 5, w * 3 / 5, h * 3 / 5), 20);
        EXPECT_GT(mean_alpha(p, 0, h - h / 10, w, h), 100) << "the bottom edge is bloody";
    }
    const Picture mask = sprite("gas_mask");
    const int w = mask.width, h = mask.height;
    // Multiplying before dividing matters in integers, as 29 / 100 alone would be 0. The two lens
    // points mirror each other about the middle, at 29% and 71%.
    EXPECT_LT(mask.alpha(w * 29 / 100, h / 2), 10) << "the left lens is clear";
    EXPECT_LT(mask.alpha(w * 71 / 100, h / 2), 10) << "the right lens is clear";
    EXPECT_GT(mask.alpha(2, 2), 240);
    EXPECT_GT(mask.alpha(w / 2, h - 3), 240);
    const Picture fade = sprite("fade");
    EXPECT_EQ(fade.alpha(fade.width / 2, fade.height / 2), 255);
    // Every luma weight is positive, so exactly 0 means that red, green and blue are all 0.
    EXPECT_EQ(luma(fade, 0, 0), 0);
}

TEST(Sprites, TheTenCardsShareASizeAndDiffer) {
    std::vector<Picture> cards;
    for (int i = 1; i <= 10; ++i) cards.push_back(sprite("card" + std::to_string(i)));
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // One common size also lets the comparison below pair the same pixel of both cards.
        EXPECT_EQ(cards[i].width, cards[0].width);
        EXPECT_EQ(cards[i].height, cards[0].height);
        EXPECT_GT(cards[i].height, cards[i].width) << "cards stand upright";
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(difference(cards[i], cards[j]), 3.0) << i + 1 << " and " << j + 1;
    }
}

TEST(Sprites, LoadoutTilesAreSquareAndNoTwoAlike) {
    std::vector<Picture> tiles;
    for (const std::string& l : kLoadout) tiles.push_back(sprite("loadout_" + l));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Picture& p = tiles[i];
        SCOPED_TRACE(kLoadout[i]);
        EXPECT_EQ(p.width, p.height);
        // At a twentieth of the height this probe sits nearer the edge than the eighth used for
        // round buttons. Corners are not probed, so their shape is left open.
        EXPECT_GT(p.alpha(p.width / 2, p.height / 20), 100) << "the tile reaches near its edge";
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(difference(p, tiles[j]), 3.0) << kLoadout[j] << " has the same icon";
    }
}

TEST(Sprites, TheTrapCircleIsARingWithAClearMiddle) {
    const Picture p = sprite("trap_circle");
    // Two probes on the vertical axis tell a ring from a disc: in a picture 100 pixels square,
    // (50, 50) must be clear and (50, 10) nearly opaque.
    EXPECT_LT(p.alpha(p.width / 2, p.height / 2), 10);
    EXPECT_GT(p.alpha(p.width / 2, p.height / 10), 200)
        << "the ring at the top, where filling starts";
}

}  // namespace
}  // namespace ld::test
