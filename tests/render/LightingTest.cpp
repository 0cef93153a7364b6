/*
 * Renders small lit or foggy scenes and compares pixels with the light or fog expected at chosen
 * world points. scene() joins a test's objects with one settings object, the fixture loads and
 * draws the result, and on_screen() turns a world point into the pixel to read. Lit surfaces have
 * shininess 0 and a low or zero ambient light, so that what a lamp adds stands out and places out
 * of its reach have a known value. Some tests then change a light or move the camera and draw the
 * same scene again.
 */
#include <gtest/gtest.h>

#include <string>

#include "RenderFixture.h"
#include "platform/render/FogZone.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"

namespace ld::test {
namespace {

using Lighting = RenderTest;

// Objects come as a list without a leading or trailing comma, and settings as fields of the
// RenderSettings component. Settings given by a caller replace the default ambient light instead
// of adding to it.
std::string scene(const std::string& objects,
                  const std::string& settings = R"("ambient": [0.1, 0.1, 0.1])") {
    return R"({"objects": [{"name": "Settings", "components": [{"type": "RenderSettings", )" +
           settings + "}]}, " + objects + "]}";
}

// A red box 3 m in front of the camera, lit by a lamp between them.
TEST_F(Lighting, ALitRedBoxInFrontOfTheCameraAndALampThatFlickers) {
    load(scene(R"(
        {"name": "Camera", "position": [0, 0, -3], "components": [{"type": "Camera", "background": "#000000"}]},
        {"name": "Lamp", "position": [0, 0, -2], "components": [{"type": "Light", "kind": "Point", "color": "#ffffff", "range": 10}]},
        {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "color": [0.8, 0.1, 0.1], "shininess": 0}]})"));
    auto lit = frame();
    const Rgb centre = pixel(*lit, kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 180) << centre;
    EXPECT_LT(centre.g, 50) << centre;
    EXPECT_LT(centre.b, 50) << centre;
    EXPECT_TRUE(near(pixel(*lit, 2, 2), {0, 0, 0}, 0)) << "nothing but the background around it";
    EXPECT_EQ(renderer().stats().objects_drawn, 1);
    EXPECT_EQ(renderer().stats().lights, 1);

    // The flicker: the next frame already shows the new intensity; at 0 only the ambient light is
    // left.
    harness().get<Light>("Lamp")->intensity = 0.0f;
    const Rgb dark = pixel(*frame(), kWidth / 2, kHeight / 2);
    // Box red 0.8 times ambient 0.1 gives 0.08 * 255 = 20.4, so the value reaches the pixel
    // without a gamma curve.
    EXPECT_NEAR(dark.r, 0.8 * 0.1 * 255, 3) << dark;
    harness().get<Light>("Lamp")->intensity = 0.5f;
    const Rgb dim = pixel(*frame(), kWidth / 2, kHeight / 2);
    EXPECT_GT(dim.r, dark.r + 40);
    EXPECT_LT(dim.r, centre.r - 40);
}

// Props that share a mesh but stand by different lamps are drawn apart, each with its own lights:
// the red lamp's box is red, the blue lamp's blue, and the one out of both lamps' reach has only
// the faint green moon.
TEST_F(Lighting, PropsSharingAMeshAreLitByTheirOwnLampsOnly) {
    // The lamps are 0.7 m in front of the box faces at z = -0.5 and reach 1.6 m. The nearest point
    // of a neighbouring box is 1.5 m aside, so sqrt(1.5^2 + 0.7^2) = 1.66 m away and just out of
    // reach; a slightly longer range would break the exact zeros below. Those also need the
    // ambient light at 0.
    load(scene(R"(
        {"name": "Camera", "position": [0, 0, -6], "components": [{"type": "Camera", "background": "#000000"}]},
        {"name": "Moon", "rotation": [0, 0, 0], "components": [{"type": "Light", "kind": "Directional", "color": "#00ff00", "intensity": 0.3}]},
        {"name": "Red", "position": [-2, 0, -1.2], "components": [{"type": "Light", "kind": "Point", "color": "#ff0000", "range": 1.6}]},
        {"name": "Blue", "position": [0, 0, -1.2], "components": [{"type": "Light", "kind": "Point", "color": "#0000ff", "range": 1.6}]},
        {"name": "A", "position": [-2, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "shininess": 0}]},
        {"name": "B", "position": [0, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "shininess": 0}]},
        {"name": "C", "position": [2, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "shininess": 0}]})",
               R"("ambient": [0, 0, 0])"));
    auto image = frame();
    const auto at = [&](float x) {
        const Vec2 p = on_screen({x, 0.0f, -0.5f});
        return pixel(*image, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const Rgb a = at(-2), b = at(0), c = at(2);
    EXPECT_GT(a.r, 60) << a;
    EXPECT_EQ(a.b, 0) << a;
    EXPECT_GT(b.b, 60) << b;
    EXPECT_EQ(b.r, 0) << b;
    EXPECT_EQ(c.r + c.b, 0) << c;
    EXPECT_GT(c.g, 40) << "the moon lights every box alike";
    EXPECT_NEAR(a.g, c.g, 2);
    // One mesh but three sets of lights (moon and red, moon and blue, moon alone), so three draws.
    EXPECT_EQ(renderer().stats().scene_batches, 3);
    EXPECT_EQ(renderer().stats().lights, 3);
}

// A floor under four lamps, one in each corner of the view, is drawn in parts of the screen, each
// with the lamps that reach it, and every pool of light keeps its colour.
TEST_F(Lighting, AFloorUnderManyLampsIsDrawnInPartsEachWithTheLampsThatReachIt) {
    // The camera looks straight down, and the same 90 degree turn makes the quad, whose front is
    // -Z, face up. A lamp 0.3 m above the floor with range 1.5 reaches sqrt(1.5^2 - 0.3^2) = 1.47
    // m across it. The nearest lamps are 3.2 m apart, so the pools don't overlap and each keeps
    // one pure colour.
    load(scene(R"(
        {"name": "Camera", "position": [0, 6, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera", "background": "#000000"}]},
        {"name": "R", "position": [-3, 0.3, 1.6], "components": [{"type": "Light", "kind": "Point", "color": "#ff0000", "range": 1.5}]},
        {"name": "G", "position": [3, 0.3, 1.6], "components": [{"type": "Light", "kind": "Point", "color": "#00ff00", "range": 1.5}]},
        {"name": "B", "position": [-3, 0.3, -1.6], "components": [{"type": "Light", "kind": "Point", "color": "#0000ff", "range": 1.5}]},
        {"name": "W", "position": [3, 0.3, -1.6], "components": [{"type": "Light", "kind": "Point", "color": "#ffffff", "range": 1.5}]},
        {"name": "Floor", "rotation": [90, 0, 0], "scale": [12, 8, 1], "components": [{"type": "MeshRenderer", "mesh": "primitives/quad", "shininess": 0}]})",
               R"("ambient": [0, 0, 0])"));
    auto image = frame();
    EXPECT_EQ(renderer().stats().objects_drawn, 1);
    EXPECT_GT(renderer().stats().scene_batches, 1) << "the floor is drawn in parts";
    const auto at = [&](float x, float z) {
        const Vec2 p = on_screen({x, 0.0f, z});
        return pixel(*image, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const struct {
        float x, z;
        Rgb colour;
    } pools[] = {{-3, 1.6f, {1, 0, 0}}, {3, 1.6f, {0, 1, 0}}, {-3, -1.6f, {0, 0, 1}}, {3, -1.6f, {1, 1, 1}}};
    for (const auto& p : pools) {
        const Rgb c = at(p.x, p.z);
        // The pool's colour serves as a mask of 0 and 1: the channels its lamp has are added up
        // and must be bright, and the rest must be exactly 0. For the white pool the second sum
        // has nothing left in it.
        EXPECT_GT(c.r * p.colour.r + c.g * p.colour.g + c.b * p.colour.b, 100) << p.x << ", " << p.z << ": " << c;
        EXPECT_EQ(c.r * (1 - p.colour.r) + c.g * (1 - p.colour.g) + c.b * (1 - p.colour.b), 0)
            << p.x << ", " << p.z << ": " << c;
    }
    EXPECT_TRUE(near(at(0, 0), {0, 0, 0}, 0)) << "between the pools no lamp reaches";
}

TEST_F(Lighting, BackFacesAreNotDrawnSoTheWindingHolds) {
    // From inside the box only its back faces are in view.
    load(scene(R"(
        {"name": "Camera", "components": [{"type": "Camera", "background": "#000000"}]},
        {"name": "Box", "scale": [4, 4, 4], "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "unlit": true}]},
        {"name": "Sheet", "position": [0, 0, 1], "scale": [0.5, 0.5, 0.5], "components": [
            {"type": "MeshRenderer", "mesh": "primitives/quad", "unlit": true, "color": "#00ff00"}]},
        {"name": "Cloth", "position": [0, 0, 1.5], "rotation": [0, 180, 0], "components": [
            {"type": "MeshRenderer", "mesh": "primitives/quad", "unlit": true, "color": "#0000ff", "doubleSided": true}]})"));
    auto image = frame();
    EXPECT_TRUE(near(pixel(*image, kWidth / 2, kHeight / 2), {0, 255, 0}, 1))
        << "a quad's front faces -Z";
    // Seen from the camera, the sheet reaches 0.25 / 1 from the centre and the cloth 0.5 / 1.5 =
    // 0.33, so this pixel falls on the strip of cloth beside the sheet.
    EXPECT_TRUE(near(pixel(*image, kWidth / 2 + 25, kHeight / 2), {0, 0, 255}, 1))
        << "a double-sided one shows its back";
    // The box is unlit and has no colour of its own set, so a back face drawn here would show up
    // against the black background.
    EXPECT_TRUE(near(pixel(*image, 3, 3), {0, 0, 0}, 0)) << "the box around the camera is culled";
}

TEST_F(Lighting, OutsideASpotLightsConeTheFloorStaysDark) {
    load(scene(R"(
        {"name": "Camera", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Moonbeam", "position": [0, 5, 0], "rotation": [90, 0, 0], "components": [
            {"type": "Light", "kind": "Spot", "color": "#ffffff", "intensity": 1.5, "range": 12, "spotAngle": 40, "spotSoftness": 0.1}]},
        {"name": "Floor", "scale": [20, 1, 20], "components": [{"type": "MeshRenderer", "mesh": "primitives/plane", "color": "#ffffff", "shininess": 0}]})",
               R"("ambient": [0.05, 0.05, 0.05])"));
    auto image = frame();
    // The cone is 40 degrees across, so it meets the floor within 5 tan(20 deg) = 1.8 m: 1.4 m is
    // inside and 3 m outside. The furthest sample is about 7.7 m from the lamp, within its range
    // of 12, so only the cone can keep it dark.
    const Vec2 centre = on_screen({0, 0, 0}), edge_in = on_screen({1.4f, 0, 0}),
               outside = on_screen({3.0f, 0, 0}), far_out = on_screen({-5.0f, 0, 3.0f});
    const Rgb c = pixel(*image, int(centre.x), int(centre.y));
    EXPECT_GT(c.r, 200) << c;
    EXPECT_GT(pixel(*image, int(edge_in.x), int(edge_in.y)).r, 120)
        << "inside, near the edge of the cone";
    for (Vec2 p : {outside, far_out}) {
        const Rgb o = pixel(*image, int(p.x), int(p.y));
        EXPECT_NEAR(o.r, 0.05 * 255, 2) << "only the ambient light outside the cone: " << o;
    }
}

// Nothing casts shadows, so a lamp confined to its room's box is what keeps it from lighting the
// room next door through the wall.
TEST_F(Lighting, ALampConfinedToItsRoomDoesNotShineThroughTheWall) {
    // The Kitchen has no components; its position and scale alone give the box, with x from -5 to
    // 0. The lamp hangs half a metre from the wall at x = 0, and its range of 4 takes in both
    // points sampled next door, 2.9 and 2.1 m away, so only the room can hold its light back.
    load(scene(R"(
        {"name": "Camera", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Kitchen", "position": [-2.5, 1.5, 0], "scale": [5, 3, 5]},
        {"name": "Lamp", "position": [-0.5, 2.5, 0], "components": [
            {"type": "Light", "kind": "Point", "color": "#ffffff", "intensity": 2, "range": 4, "room": "Kitchen"}]},
        {"name": "Floor", "scale": [10, 1, 10], "components": [
            {"type": "MeshRenderer", "mesh": "primitives/plane", "color": "#ffffff", "shininess": 0}]},
        {"name": "NextDoorTable", "position": [1, 0.5, 0], "components": [
            {"type": "MeshRenderer", "mesh": "primitives/box", "color": "#ffffff", "shininess": 0}]})",
               R"("ambient": [0.05, 0.05, 0.05])"));
    const auto at = [&](const Texture& image, Vec3 p) {
        const Vec2 s = on_screen(p);
        return pixel(image, int(s.x), int(s.y)).r;
    };
    auto confined = frame();
    EXPECT_GT(at(*confined, {-1, 0, 0}), 120) << "the kitchen floor is lit";
    // One floor mesh runs under both rooms, so the light has to be cut off within an object, not
    // per object. What is left is 0.05 * 255, about 13. At z = 1.2 the sample is clear of the
    // table.
    EXPECT_NEAR(at(*confined, {0.5f, 0, 1.2f}), 13, 2) << "next door, the same floor is not";
    EXPECT_NEAR(at(*confined, {1, 1, 0}), 13, 2) << "nor the table there";
    harness().get<Light>("Lamp")->room = nullptr;
    auto free = frame();
    EXPECT_GT(at(*free, {0.5f, 0, 1.2f}), 60);
    EXPECT_GT(at(*free, {1, 1, 0}), 60);
}

TEST_F(Lighting, FogTowardsFarObjectsFollowsItsMode) {
    // Unlit white quads near and far; the fog is blue so what shows through is the red channel.
    const std::string objects = R"(
        {"name": "Camera", "components": [{"type": "Camera", "background": "#000000", "far": 100}]},
        {"name": "Near", "position": [-1, 0, 3], "components": [{"type": "MeshRenderer", "mesh": "primitives/quad", "unlit": true}]},
        {"name": "Far", "position": [6, 0, 18], "scale": [4, 4, 4], "components": [{"type": "MeshRenderer", "mesh": "primitives/quad", "unlit": true}]})";
    struct Case {
        const char* settings;
        Fog fog;
    };
    // The settings text and the Fog beside it must hold the same numbers: the first goes through
    // the scene to the renderer, the second gives the expected value. Its colour stays empty
    // because only the visibility is asked of it.
    const Case cases[] = {
        {R"("fogMode": "Linear", "fogColor": "#0000ff", "fogStart": 2, "fogEnd": 25)",
         {FogMode::Linear, {}, 2, 25, 0}},
        {R"("fogMode": "Exponential", "fogColor": "#0000ff", "fogDensity": 0.08)",
         {FogMode::Exponential, {}, 0, 0, 0.08f}},
        {R"("fogMode": "ExponentialSquared", "fogColor": "#0000ff", "fogDensity": 0.06)",
         {FogMode::ExponentialSquared, {}, 0, 0, 0.06f}},
        {R"("fogMode": "None", "fogColor": "#0000ff")", {FogMode::None, {}, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        load(scene(objects, c.settings));
        auto image = frame();
        // Higher than a pixel can be, so the first quad passes. The check below allows equality
        // because without fog both quads stay at 255.
        double previous = 256;
        for (Vec3 p : {Vec3(-1, 0, 3), Vec3(6, 0, 18)}) {
            const Vec2 s = on_screen(p);
            const Rgb seen = pixel(*image, int(s.x), int(s.y));
            // The camera is at the origin, so this is the distance from the eye, not the depth
            // along Z. For the far quad that is 18.97 against 18, and linear fog gives (25 -
            // 18.97) / 23 * 255 = 67 against 78, a gap wider than the tolerance.
            const double expected = 255.0 * c.fog.visibility(glm::length(p));
            EXPECT_NEAR(seen.r, expected, 4) << seen;
            EXPECT_GT(seen.b, 250) << "white under blue fog stays blue at full: " << seen;
            EXPECT_EQ(seen.g, seen.r);
            EXPECT_LE(seen.r, previous) << "further is foggier";
            previous = seen.r;
        }
    }
}

TEST_F(Lighting, AFogZoneChangesTheAirWhileTheCameraIsInsideIt) {
    load(scene(R"(
        {"name": "Camera", "components": [{"type": "Camera", "background": "#000000", "far": 100}]},
        {"name": "Wall", "position": [0, 0, 10], "scale": [30, 30, 1], "components": [
            {"type": "MeshRenderer", "mesh": "primitives/quad", "unlit": true}]},
        {"name": "GasRoom", "position": [0, 0, 0], "scale": [4, 4, 4], "components": [
            {"type": "FogZone", "fogMode": "Exponential", "fogColor": "#00ff00", "fogDensity": 0.3, "blend": 1}]})",
               R"("fogMode": "Linear", "fogColor": "#0000ff", "fogStart": 0, "fogEnd": 20)"));
    // Draws a new frame on each call, so a camera moved in between is seen from its new place.
    const auto seen = [&] { return pixel(*frame(), kWidth / 2, kHeight / 2); };
    const Rgb inside = seen();  // 2 m from every face: wholly inside
    // At 10 m, exp(-0.3 * 10) = 0.05 of the white wall is left, about 13 of 255, so blue stays
    // under 20 and the green is nearly all the zone's fog.
    EXPECT_GT(inside.g, 240) << inside;
    EXPECT_LT(inside.b, 20) << inside;
    harness().find("Camera")->set_position({0, 0, -5});  // outside, 5 m further from the wall
    const Rgb outside = seen();
    // The line of sight still crosses the zone, but only the camera's place counts, so the scene's
    // own linear fog applies alone over the 15 m to the wall.
    EXPECT_NEAR(outside.r, 255 * (20 - 15) / 20.0, 4) << outside;
    EXPECT_GT(outside.b, 250) << outside;
    EXPECT_EQ(outside.g, outside.r);
    harness().find("Camera")->set_position(
        {0, 0, -1.5f});  // half a metre inside the edge: half each
    // With a blend of 1 the zone fades in over its outermost metre, so both fog colours show here.
    const Rgb edge = seen();
    EXPECT_GT(edge.g, 60) << edge;
    EXPECT_GT(edge.b, 60) << edge;
}

}  // namespace
}  // namespace ld::test
