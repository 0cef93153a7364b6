#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Culling.h"

namespace ld::test {
namespace {

TEST(Culling, TheFrustumKeepsWhatTheCameraCanSee) {
    // A camera at the origin looking along +Z (the view flips Z for GL), 90 degrees, 1 to 10 m.
    const Mat4 view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
    const Frustum f(glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 10.0f) * view);
    struct Case {
        Vec3 min, max;
        bool seen;
    };
    const Case cases[] = {
        {{-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}, true},     // ahead
        {{-0.5f, -0.5f, -5}, {0.5f, 0.5f, -4}, false},  // behind
        {{-0.5f, -0.5f, 11}, {0.5f, 0.5f, 12}, false},  // past the far plane
        {{6, -0.5f, 4}, {7, 0.5f, 5}, false},    // off to the right of a 45-degree half-angle
        {{4.5f, -0.5f, 4}, {7, 0.5f, 5}, true},  // straddling the side plane
        {{-20, -20, 0}, {20, 20, 20}, true},     // around the whole view
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.intersects_box(c.min, c.max), c.seen) << c.min.x << " " << c.min.z;
    EXPECT_TRUE(f.intersects_sphere({0, 0, -1.5f}, 3.0f))
        << "a lamp behind the camera still lights what is ahead";
    EXPECT_FALSE(f.intersects_sphere({0, 0, -5}, 3.0f));
}

// A part of the screen is a narrower frustum: the left half of the screen sees what is to the left
// (world -X here) only, and both halves see what straddles the middle.
TEST(Culling, APartOfTheScreenSeesOnlyWhatLandsInIt) {
    const Mat4 view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
    const Mat4 vp = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 10.0f) * view;
    const Frustum left(vp, {-1.0f, -1.0f}, {0.0f, 1.0f}), right(vp, {0.0f, -1.0f}, {1.0f, 1.0f});
    const Vec3 a_min(-3, -0.5f, 4), a_max(-2, 0.5f, 5), mid_min(-0.5f, -0.5f, 4),
        mid_max(0.5f, 0.5f, 5);
    EXPECT_TRUE(left.intersects_box(a_min, a_max));
    EXPECT_FALSE(right.intersects_box(a_min, a_max));
    EXPECT_TRUE(left.intersects_box(mid_min, mid_max));
    EXPECT_TRUE(right.intersects_box(mid_min, mid_max));
    EXPECT_FALSE(left.intersects_box({-0.5f, -0.5f, 11}, {0.5f, 0.5f, 12})) << "the far plane holds";
}

FrameLight point(Vec3 p, float range, float brightness) {
    FrameLight l;
    l.type = FrameLight::Point;
    l.position = p;
    l.range = range;
    l.radiance = Vec3(brightness);
    return l;
}

TEST(Culling, EachObjectGetsTheEightLightsThatReachItMost) {
    std::vector<FrameLight> lights;
    for (int i = 0; i < 12; ++i)
        lights.push_back(point({static_cast<float>(i), 0, 0}, 20.0f, 1.0f));  // nearer is stronger
    lights.push_back(point({0, 0, 0}, 0.5f, 100.0f));  // bright, but its range ends before the box
    FrameLight moon;
    moon.type = FrameLight::Directional;
    moon.radiance = Vec3(0.05f);
    lights.push_back(moon);
    uint8_t out[kLightsPerObject];
    const Vec3 box_min(-3, -0.5f, -0.5f), box_max(-2, 0.5f, 0.5f);
    ASSERT_EQ(choose_lights(lights, box_min, box_max, 0, out), 8);
    EXPECT_EQ(out[0], 13) << "a directional light is always taken first";
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(out[i], i - 1) << "then the nearest point lights, strongest first";

    // Layers the light does not light, and a box no light reaches.
    lights[0].layers = 0;
    choose_lights(lights, box_min, box_max, 0, out);
    EXPECT_EQ(out[1], 1);
    uint8_t none[kLightsPerObject];
    EXPECT_EQ(choose_lights({point({0, 0, 0}, 2.0f, 1.0f)}, {5, 5, 5}, {6, 6, 6}, 0, none), 0);
    EXPECT_EQ(none[0], kNoLight);
}

TEST(Culling, ASpotLightReachesOnlyWhatIsInItsCone) {
    FrameLight spot = point({0, 5, 0}, 10.0f, 1.0f);
    spot.type = FrameLight::Spot;
    spot.direction = {0, -1, 0};
    const float half = glm::radians(20.0f);
    spot.cos_outer = std::cos(half);
    spot.cos_inner = std::cos(half * 0.8f);
    // The cone meets the floor within 5 tan(20 deg) = 1.8 m of the centre.
    EXPECT_GT(light_influence(spot, {-0.5f, -0.1f, -0.5f}, {0.5f, 0, 0.5f}), 0.0f);
    EXPECT_GT(light_influence(spot, {1.5f, -0.1f, -0.5f}, {2.5f, 0, 0.5f}), 0.0f)
        << "a box across the edge";
    EXPECT_EQ(light_influence(spot, {3.5f, -0.1f, -0.5f}, {4.5f, 0, 0.5f}), 0.0f);
    EXPECT_EQ(light_influence(spot, {-0.5f, 6, -0.5f}, {0.5f, 7, 0.5f}), 0.0f) << "behind the lamp";
}

}  // namespace
}  // namespace ld::test
