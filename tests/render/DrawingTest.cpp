/*
 * Renders small scenes and checks their pixels and the renderer's counters, from batching, culling
 * and blending to image orientation, the overlay, antialiasing and screen size. Where a scene
 * needs its own texture or mesh, the test puts it into the world's assets under the name the JSON
 * text uses, then loads the scene, takes a frame and reads single pixels, counted from the top
 * left. Where settings are compared, the same loaded scene is drawn again after the change. The
 * frame time statistics are tested on their own with made-up times.
 */
#include <gtest/gtest.h>

#include <string>

#include "RenderFixture.h"
#include "platform/render/BlurEffect.h"
#include "platform/render/FrameTimes.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ObjFile.h"
#include "platform/render/Overlay.h"
#include "platform/render/Primitives.h"
#include "platform/render/Screen.h"

namespace ld::test {
namespace {

using Drawing = RenderTest;

// Builds JSON objects 20 to a row, 0.5 apart, with seven colours in turn. Object 25, for example,
// stands at x = 5 * 0.5 - 5 = -2.5 and y = 1 * 0.5 - 3 = -2.5. Each piece starts with a comma, so
// the result must follow another object in the list; extra goes inside the component and needs its
// own leading comma.
std::string grid(const char* name, const char* mesh, int count, float z,
                 const std::string& extra = "") {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(i % 20) * 0.5f - 5.0f,
                    y = static_cast<float>(i / 20) * 0.5f - 3.0f;
        out += R"(, {"name": ")" + std::string(name) + std::to_string(i) + R"(", "position": [)" +
               std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) +
               R"(], "scale": 0.3, "components": [{"type": "MeshRenderer", "mesh": ")" + mesh +
               R"(", "color": [)" + std::to_string((i % 7) / 7.0) + R"(, 0.5, 0.5])" + extra +
               "}]}";
    }
    return out;
}

TEST_F(Drawing, RepeatedPropsAreOneInstancedDrawWhateverTheirColoursAndWhatIsBehindIsSkipped) {
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 2;
    tex->pixels.assign(16, 200);
    harness().world().assets().put("textures/grey", tex);
    load(
        R"({"objects": [{"name": "Camera", "position": [0, 0, -8], "components": [{"type": "Camera"}]})" +
        grid("Box", "primitives/box", 300, 0) + grid("Ball", "primitives/sphere", 40, 2) +
        grid("Crate", "primitives/box", 20, 1,
             R"(, "texture": "textures/grey", "tiling": [2, 2])") +
        grid("Sheet", "primitives/quad", 10, -1, R"(, "doubleSided": true)") +
        grid("Behind", "primitives/box", 100, -20) + "]}");
    frame();
    const RenderStats& s = renderer().stats();
    // 300 boxes, 40 balls, 20 crates and 10 sheets make 370; the 100 at z = -20 are behind the
    // camera at z = -8.
    EXPECT_EQ(s.objects_drawn, 370);
    EXPECT_EQ(s.objects_culled, 100);
    EXPECT_EQ(s.scene_batches, 4) << "boxes, spheres, textured boxes, double-sided quads";
    // Boxes and crates, 300 + 20 of them, have 12 triangles each; a double-sided quad still counts
    // as 2.
    EXPECT_EQ(
        s.triangles,
        320 * 12 + 40 * static_cast<long>(make_primitive("sphere")->triangle_count()) + 10 * 2);
}

TEST_F(Drawing, TransparentSurfacesBlendBackToFrontOverTheOpaqueOnes) {
    // The nearer quad comes first in the scene, so drawing in file order can't pass. Green over
    // blue is (0, 128, 128) and red over that (128, 64, 64), while red before green would end at
    // (64, 128, 64).
    load(R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "background": "#000000"}]},
        {"name": "NearRed", "position": [0, 0, 2], "components": [
            {"type": "MeshRenderer", "mesh": "primitives/quad", "unlit": true, "color": [1, 0, 0, 0.5]}]},
        {"name": "FarGreen", "position": [0, 0, 3], "scale": 2, "components": [
            {"type": "MeshRenderer", "mesh": "primitives/quad", "unlit": true, "color": [0, 1, 0, 0.5]}]},
        {"name": "Wall", "position": [0, 0, 6], "scale": 20, "components": [
            {"type": "MeshRenderer", "mesh": "primitives/quad", "unlit": true, "color": [0, 0, 1]}]}]})");
    auto image = frame();
    // Blue, then green over it, then red over both.
    EXPECT_TRUE(near(pixel(*image, kWidth / 2, kHeight / 2), {128, 64, 64}, 3))
        << pixel(*image, kWidth / 2, kHeight / 2);
    EXPECT_TRUE(near(pixel(*image, 2, 2), {0, 0, 255}, 1));
}

// A 2 x 2 image: red and green on top, blue and white below, drawn with nearest filtering.
std::shared_ptr<Texture> four_colours() {
    auto t = std::make_shared<Texture>();
    t->width = t->height = 2;
    t->filter = false;
    t->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return t;
}

TEST_F(Drawing, ImagesAppearUprightAndTileOnMeshesAndOnObjModels) {
    harness().world().assets().put("textures/four", four_colours());
    // The same square as an OBJ model facing +Z in its tool: here it faces forward, seen from +Z.
    std::string error;
    // The face pairs each corner with its texture coordinate, v = 0 at the bottom. Seen from +Z
    // the camera's right is world -X, so this square also shows whether a model comes in mirrored.
    auto square = parse_obj(
        "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "f 1/1 2/2 3/3 4/4\n",
        error);
    ASSERT_NE(square, nullptr) << error;
    harness().world().assets().put("meshes/square", square);
    struct Case {
        const char* mesh;
        const char* camera;  // placement of a camera 1 m from the square, facing it
        const char* tiling;
        Rgb top_left, top_right, bottom_left, bottom_right;  // 3/8 of the way in from each corner
    };
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    // The samples lie 1/8 of the square from its centre, so the left one has u = 0.5 - 0.125 =
    // 0.375 and the right one 0.625. Tiling 2 turns these into 0.75 and 1.25, which wraps to 0.25,
    // so left and right swap, and top and bottom likewise. Tiling -1 turns 0.375 into -0.375,
    // which wraps to 0.625, and mirrors the image sideways only.
    const Case cases[] = {
        {"primitives/quad", R"("position": [0, 0, -1])", "[1, 1]", red, green, blue, white},
        {"meshes/square", R"("position": [0, 0, 1], "rotation": [0, 180, 0])", "[1, 1]", red, green,
         blue, white},
        {"primitives/quad", R"("position": [0, 0, -1])", "[2, 2]", white, blue, green, red},
        {"primitives/quad", R"("position": [0, 0, -1])", "[-1, 1]", green, red, white, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mesh) + " " + c.tiling);
        load(
            std::string(R"({"objects": [
            {"name": "Camera", )") +
            c.camera +
            R"(, "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 0.5}]},
            {"name": "Square", "components": [{"type": "MeshRenderer", "mesh": ")" +
            c.mesh + R"(", "texture": "textures/four", "unlit": true, "tiling": )" + c.tiling +
            "}]}]}");
        auto image = frame();
        // The square fills the view's height; the samples are at texel centres for tilings of 1
        // and 2.
        const int cx = kWidth / 2, cy = kHeight / 2, q = kHeight / 8;
        EXPECT_TRUE(near(pixel(*image, cx - q, cy - q), c.top_left, 1))
            << pixel(*image, cx - q, cy - q);
        EXPECT_TRUE(near(pixel(*image, cx + q, cy - q), c.top_right, 1))
            << pixel(*image, cx + q, cy - q);
        EXPECT_TRUE(near(pixel(*image, cx - q, cy + q), c.bottom_left, 1))
            << pixel(*image, cx - q, cy + q);
        EXPECT_TRUE(near(pixel(*image, cx + q, cy + q), c.bottom_right, 1))
            << pixel(*image, cx + q, cy + q);
    }
}

TEST_F(Drawing, TheOverlayDrawsLastWithPlainTexturedAndCoverageTriangles) {
    harness().world().assets().put("textures/four", four_colours());
    load(
        R"({"objects": [{"name": "Camera", "components": [{"type": "Camera", "background": "#000000"}]}]})");
    auto& overlay = world().service<OverlayLayer>();
    auto four = world().assets().load<Texture>("textures/four");
    // Overlay y runs up from the bottom of the screen, while pixel() counts rows down from the
    // top. A quad from 0 to 20 thus fills the last 20 rows, and row kHeight - 15 is in its upper
    // half.
    overlay.add_quad(nullptr, {0, 0}, {20, 20}, {0, 0}, {1, 1}, Color{1, 1, 0, 1});
    overlay.add_quad(four, {40, 0}, {60, 20}, {0, 0}, {1, 1}, Color{1, 1, 1, 1});
    // With the last argument set, the image only says how much of the colour to lay on:
    // half-opaque cyan over black gives 128 in green and blue where coverage is full.
    overlay.add_quad(four, {80, 0}, {100, 20}, {0, 0}, {1, 1}, Color{0, 1, 1, 0.5f}, true);
    auto image = frame();
    const int bottom = kHeight - 5, top = kHeight - 15;  // rows from the top
    EXPECT_TRUE(near(pixel(*image, 10, bottom), {255, 255, 0}, 0));
    EXPECT_TRUE(near(pixel(*image, 45, top), {255, 0, 0}, 0))
        << "the image's top left at the quad's top left";
    EXPECT_TRUE(near(pixel(*image, 55, bottom), {255, 255, 255}, 0));
    // Coverage is the red channel: full over red and white texels, none over green and blue.
    EXPECT_TRUE(near(pixel(*image, 85, top), {0, 128, 128}, 2)) << pixel(*image, 85, top);
    EXPECT_TRUE(near(pixel(*image, 95, top), {0, 0, 0}, 0)) << pixel(*image, 95, top);
    // The last two quads share an image but use it differently, so they stay separate draws.
    EXPECT_EQ(renderer().stats().overlay_draws, 3);
}

TEST_F(Drawing, ACameraDrawsOnlyTheLayersInItsMask) {
    load(R"({"objects": [
        {"name": "Camera", "position": [0, 0, -3], "components": [{"type": "Camera", "cullingMask": ["Default", "Item"]}]},
        {"name": "Wall", "components": [{"type": "MeshRenderer", "mesh": "primitives/box"}]},
        {"name": "Key", "layer": "Item", "components": [{"type": "MeshRenderer", "mesh": "primitives/box"}]},
        {"name": "Arms", "layer": "HandView", "components": [{"type": "MeshRenderer", "mesh": "primitives/box"}]}]})");
    frame();
    // The wall, which names no layer, counts as Default. The boxes all stand in the same place, so
    // the count comes from the mask and not from what hides what.
    EXPECT_EQ(renderer().stats().objects_drawn, 2);
}

TEST_F(Drawing, TheFrameTimeReadoutShowsInTheTopLeftCornerOnlyWhenAsked) {
    load(
        R"({"objects": [{"name": "Camera", "components": [{"type": "Camera", "background": "#000000"}]}]})");
    const auto lit_in_corner = [&](const Texture& image) {
        int lit = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 50; ++x) lit += brightness(pixel(image, x, y)) > 300;
        return lit;
    };
    EXPECT_EQ(lit_in_corner(*frame(3)), 0);
    renderer().set_frame_time_readout(true);
    EXPECT_GT(lit_in_corner(*frame(3)), 10);
}

// One slow frame among quick ones shows as the last frame's time while it is the last, and as the
// worst of the last second until a second has passed; the average moves only a little.
TEST(FrameTimes, ASingleSlowFrameShowsForASecond) {
    FrameTimes times;
    double at = 0.0;
    auto frame = [&](float ms) {
        at += ms / 1000.0;
        times.add(at, ms);
    };
    // 60 frames of 16 ms take 0.96 s, so the slow one joins nearly a second of quick ones and
    // lifts the average only to about 18 ms.
    for (int i = 0; i < 60; ++i) frame(16.0f);
    frame(120.0f);
    EXPECT_FLOAT_EQ(times.last(), 120.0f);
    EXPECT_FLOAT_EQ(times.worst(), 120.0f);
    EXPECT_LT(times.average(), 25.0f);
    frame(16.0f);
    EXPECT_FLOAT_EQ(times.last(), 16.0f);
    EXPECT_FLOAT_EQ(times.worst(), 120.0f) << "still within the last second";
    // With the quick frame above, 63 * 16 ms = 1.008 s have passed since the slow one, just enough
    // to drop it.
    for (int i = 0; i < 62; ++i) frame(16.0f);
    EXPECT_FLOAT_EQ(times.worst(), 16.0f) << "a second later it is gone";
    EXPECT_FLOAT_EQ(times.average(), 16.0f);
}

TEST_F(Drawing, AntialiasingSoftensEdgesAndKeepsTheBlurWorking) {
    load(R"({"objects": [
        {"name": "Camera", "position": [0, 0, -2], "components": [{"type": "Camera", "background": "#000000"},
            {"type": "BlurEffect", "iterations": 0}]},
        {"name": "Tilted", "rotation": [0, 0, 20], "components": [{"type": "MeshRenderer", "mesh": "primitives/quad", "unlit": true}]}]})");
    // Counts pixels whose red is neither near black nor near white. A white quad on black has them
    // only where an edge covers part of a pixel or the blur spreads it.
    const auto greys = [](const Texture& image) {
        int n = 0;
        for (size_t i = 0; i < image.pixels.size(); i += 4)
            n += image.pixels[i] > 20 && image.pixels[i] < 235;
        return n;
    };
    EXPECT_EQ(greys(*frame()), 0) << "without it every pixel is in or out";
    world().service<Screen>().set_antialiasing(4);
    auto smooth = frame();
    EXPECT_GT(greys(*smooth), 100) << "with it the edges are partly covered";
    EXPECT_EQ(pixel(*smooth, kWidth / 2, kHeight / 2).r, 255);
    // The effect has been on the camera with no iterations until now, so this adds the blur alone,
    // working on an antialiased picture.
    harness().get<BlurEffect>("Camera")->iterations = 2;
    auto blurred = frame();
    EXPECT_EQ(renderer().stats().blur_passes, 2);
    EXPECT_GT(greys(*blurred), greys(*smooth));
}

TEST_F(Drawing, TheDepthPrePassChangesNoPixel) {
    ASSERT_TRUE(harness().load_scene_file("render/content/scenes/lit_box.json"));
    auto without = frame();
    renderer().set_depth_prepass(true);
    auto with = frame();
    int worst = 0;
    // The bytes are subtracted as int, so a difference in either direction counts. The comparison
    // needs the scene to stand still between the two frames.
    for (size_t i = 0; i < with->pixels.size(); ++i)
        worst = std::max(worst, std::abs(with->pixels[i] - without->pixels[i]));
    EXPECT_LE(worst, 1) << "both passes must reach the same depths, or surfaces drop out";
}

TEST_F(Drawing, TheFrameFollowsTheScreenSizeAndTheCameraItsAspect) {
    load(
        R"({"objects": [{"name": "Camera", "position": [0, 0, -3], "components": [{"type": "Camera", "background": "#000000"}]},
        {"name": "Ball", "components": [{"type": "MeshRenderer", "mesh": "primitives/sphere", "unlit": true}]}]})");
    // The size changes after the scene is loaded, so the camera has to follow the screen to an
    // aspect of 60 / 120. With a stale aspect the ball's width along the middle row would differ
    // from its height along the middle column.
    world().service<Screen>().set_size(60, 120);
    auto tall = frame();
    ASSERT_EQ(tall->width, 60);
    ASSERT_EQ(tall->height, 120);
    // The ball stays round: as wide as it is high on a tall screen.
    int wide = 0, high = 0;
    for (int x = 0; x < 60; ++x) wide += pixel(*tall, x, 60).r > 128;
    for (int y = 0; y < 120; ++y) high += pixel(*tall, 30, y).r > 128;
    EXPECT_NEAR(wide, high, 2);
    EXPECT_GT(wide, 10);
}

}  // namespace
}  // namespace ld::test
