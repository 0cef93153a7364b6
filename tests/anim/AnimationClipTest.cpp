/*
 * Checks animation clips on their own, with no world or Animator: JSON text is parsed into a clip,
 * and its tracks are then sampled at chosen times. The first two tests cover the values between,
 * before and after the keys for each kind of track; the last feeds broken clips to the parser and
 * checks that each is refused with a message that names the place.
 */
#include <gtest/gtest.h>

#include "platform/anim/AnimationClip.h"

namespace ld::test {
namespace {

// Parses text that is meant to be valid. On a mistake it fails the test with the parser's message
// and returns null, so callers assert the result before they read its tracks.
std::shared_ptr<AnimationClip> clip(const std::string& json) {
    std::string error;
    auto c = AnimationClip::parse(json, "clip.json", error);
    EXPECT_TRUE(c) << error;
    return c;
}

TEST(AnimationClip, TracksInterpolateBetweenKeys) {
    struct Case {
        const char* interpolation;
        float t;
        float value;
    };
    // Keys 0 -> 1 over 1 s, then held at 1 until 2 s, then down to 0 at 3 s.
    const Case cases[] = {
        {"linear", 0.25f, 0.25f},
        {"linear", 1.5f, 1.0f},
        {"linear", 2.5f, 0.5f},
        {"linear", -1.0f, 0.0f},
        {"linear", 9.0f, 0.0f},
        {"step", 0.99f, 0.0f},
        {"step", 1.0f, 1.0f},
        {"step", 2.99f, 1.0f},
        // Smooth eases out of the first key and into the plateau, and never overshoots it.
        {"smooth", 0.25f, 0.15625f},
        {"smooth", 0.5f, 0.5f},
        {"smooth", 1.5f, 1.0f},
        {"smooth", 2.5f, 0.5f},
    };
    // Times outside the keys hold the nearest one: -1 s gives the first value and 9 s the last. A
    // step track changes exactly on its key, so 0.99 s still gives 0 and 1 s gives 1. The smooth
    // value at 0.25 s is 3t² - 2t³ = 0.1875 - 0.03125 = 0.15625.
    for (const Case& c : cases) {
        auto a = clip(
            std::string(R"({"tracks": [{"path": "", "property": "position", "interpolation": ")") +
            c.interpolation +
            R"(", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]], [2, [1, 0, 0]], [3, [0, 0, 0]]]}]})");
        ASSERT_TRUE(a);
        EXPECT_NEAR(a->tracks[0].sample_vector(c.t).x, c.value, 1e-5f)
            << c.interpolation << " at " << c.t;
    }
    // Through a middle key the smooth curve keeps moving: no stop at a key on the way.
    auto ramp = clip(
        R"({"tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]], [2, [2, 0, 0]]]}]})");
    // The keys lie on a straight line, so x should stay close to t. A curve that eased to a stop
    // at the middle key would give 0.972 at 0.9 s and 1.028 at 1.1 s: too far from 0.9 here, and a
    // gain of only 0.056 where the next check wants more than 0.15.
    EXPECT_NEAR(ramp->tracks[0].sample_vector(0.9f).x, 0.9f, 0.05f);
    EXPECT_GT(ramp->tracks[0].sample_vector(1.1f).x - ramp->tracks[0].sample_vector(0.9f).x, 0.15f);
}

TEST(AnimationClip, RotationsActiveFlagsAndScales) {
    auto a = clip(R"({"length": 2, "tracks": [
        {"path": "Valve", "property": "rotation", "interpolation": "linear", "keys": [[0, [0, 0, 0]], [1, [0, 0, 360]]]},
        {"path": "Lid", "property": "rotation", "interpolation": "linear",
         "keys": [[0, [0, 0, 0, 1]], [1, [0, 0.7071068, 0, 0.7071068]]]},
        {"path": "Blade", "property": "active", "keys": [[0, false], [0.5, true], [1.5, false]]},
        {"path": "Knob", "property": "scale", "interpolation": "linear", "keys": [[0, 1], [1, [2, 2, 2]]]}]})");
    ASSERT_TRUE(a);
    // The stated length wins over the last key, which is at 1.5 s.
    EXPECT_FLOAT_EQ(a->length, 2.0f);
    // Euler keys may turn past 180 degrees: half-way is a half turn, not none.
    EXPECT_NEAR(to_euler_degrees(a->tracks[0].sample_rotation(0.5f)).z, 180.0f, 1e-3f);
    // The four-number key is a quaternion for 90 degrees about y, so half-way is 45.
    EXPECT_NEAR(to_euler_degrees(a->tracks[1].sample_rotation(0.5f)).y, 45.0f, 1e-3f);
    // An active flag is not blended: it flips on its key, at 0.5 s and not at 0.49 s, and holds
    // its last value after the final key.
    EXPECT_FALSE(a->tracks[2].sample_active(0.49f));
    EXPECT_TRUE(a->tracks[2].sample_active(0.5f));
    EXPECT_FALSE(a->tracks[2].sample_active(1.6f));
    // A single number scales all three axes, so the track runs from (1, 1, 1) to (2, 2, 2) and y
    // is 1.5 half-way.
    EXPECT_NEAR(a->tracks[3].sample_vector(0.5f).y, 1.5f, 1e-5f);
}

TEST(AnimationClip, MistakesNameThePlaceInTheFile) {
    struct Case {
        const char* json;
        const char* says;
    };
    // Numbers fail at two levels. 1e300 is a legal JSON number but too large for a float, so the
    // message names the key; 1e400 does not even fit a double, so the text itself is refused by
    // line and column. The event argument 4294967298 is 2^32 + 2, which would wrap to 2 if it were
    // cut to 32 bits. A quaternion of four zeros describes no rotation.
    const Case cases[] = {
        {R"({"tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0, [1, 0, 0]]]}]})",
         "tracks[0].keys[1]: key times start at 0 or later and increase"},
        {R"({"tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0]]]}]})",
         "tracks[0].keys[0]: expected [x, y, z]"},
        {R"({"tracks": [{"path": "", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 0, 1]]]}]})",
         "tracks[0].keys[1]: expected Euler degrees"},
        {R"({"tracks": [{"path": "", "property": "active", "keys": [[0, 1]]}]})",
         "expected true or false"},
        {R"({"tracks": [{"path": "", "property": "position", "interpolation": "cubic", "keys": [[0, [0, 0, 0]]]}]})",
         "tracks[0].interpolation"},
        {R"({"length": 1, "events": [{"time": 2, "method": "End"}]})",
         "events[0].time: outside the clip"},
        {R"({"events": [{"time": 0.5}]})",
         "events[0]: expected {\"time\": seconds, \"method\": \"Name\"}"},
        {R"({"loop": true, "trax": []})", "trax: clips have no such field"},
        {R"({"tracks": [{)", "clip.json: line 1"},
        // Values of the wrong type or beyond a float, and a loop too short to play.
        {R"({"tracks": [{"path": "", "property": 1, "keys": [[0, [0, 0, 0]]]}]})",
         "tracks[0].property: expected \"position\""},
        {R"({"tracks": [{"path": "", "property": "position", "keys": [[1e300, [0, 0, 0]]]}]})",
         "tracks[0].keys[0]: expected [time, value]"},
        {R"({"tracks": [{"path": "", "property": "position", "keys": [[0, [1e400, 0, 0]]]}]})",
         "clip.json: line 1, column"},
        {R"({"tracks": [{"path": "", "property": "rotation", "keys": [[0, [0, 0, 0, 0]]]}]})",
         "tracks[0].keys[0]: expected Euler degrees"},
        {R"({"loop": true, "length": 1e-20, "events": [{"time": 0, "method": "Start"}]})",
         "length: a clip lasts 0 s or at least 0.001 s, not 1e-20 s"},
        {R"({"events": [{"time": 0, "method": "Count", "arg": 4294967298}]})", "events[0].arg"},
        {R"({"tracks": [{"path": "", "property": "alpha", "keys": [[0, 1e300]]}]})",
         "tracks[0].keys[0]: expected an opacity"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimationClip::parse(c.json, "clip.json", error)) << c.json;
        // Searching backwards from position 0 can match only at the start, so this requires the
        // message to begin with the file's name.
        EXPECT_EQ(error.rfind("clip.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace ld::test
