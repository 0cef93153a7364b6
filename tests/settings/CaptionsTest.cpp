/*
 * Plays sounds in small scenes and checks that caption lines say what is heard and from which
 * side, and that they keep clear of the info line. Room builds a listener, one sound source and
 * the captions; its methods start a clip and read back what a line shows. Traced caption events
 * are compared as well, since they keep the order of changes that the final texts lose. The last
 * two tests load whole scenes instead: one switches the lines on by hand to measure their places,
 * the other runs a script and collects the directions.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/ScriptRunner.h"
#include "flow/Captions.h"
#include "flow/Settings.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Screen.h"
#include "platform/ui/Interface.h"
#include "platform/ui/Text.h"
#include "support/Harness.h"
#include "support/Phone.h"

namespace ld::test {
namespace {

// Ears at the origin facing +Z (turned `yaw` degrees), a sound source, and the captions.
struct Room {
    Harness h;
    AudioSource* source = nullptr;

    // A yaw of 90 turns the ears to face +X, so a source at (4, 0, 0) is then ahead and one at
    // (-4, 0, 0) behind.
    explicit Room(Vec3 at, float spatial = 1.0f, float yaw = 0.0f, bool captions = true) {
        const std::string scene = R"({"objects": [
          {"name": "Ears", "rotation": [0, )" + std::to_string(yaw) + R"(, 0], "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
          {"name": "Source", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
                                  std::to_string(at.z) + R"(], "components": [{"type": "AudioSource", "spatialBlend": )" +
                                  std::to_string(spatial) + R"(}]},
          {"name": "Captions", "template": "captions"}]})";
        EXPECT_TRUE(h.load_scene_text(scene, "captions_room.json"));
        for (const LoadIssue& i : h.issues()) ADD_FAILURE() << i.to_string();
        // Set before the first frame, so that the captions start out in the state the test asked
        // for.
        h.world().service<Settings>().set(Settings::Id::Captions, captions ? 1.0f : 0.0f);
        source = h.get<AudioSource>("Source");
        h.step();
    }
    void play(const char* clip) {
        source->play_one_shot(h.world().assets().load<AudioClip>(clip));
        h.step();
    }
    // Lines count from 1 at the bottom. A hidden line and a missing one both read as empty, so an
    // empty result does not prove that the line exists.
    std::string line(int n) {
        const Object* o = h.find("Captions/Line" + std::to_string(n));
        return o && o->active_self() ? o->get_component<Text>()->text : std::string();
    }
};

TEST(Captions, SayWhatSoundsAndWhereItComesFrom) {
    // The arrow follows the words for a sound on the right and leads them for left and behind. A
    // sound ahead, or one with no spatial blend, gets neither arrow nor direction.
    const struct {
        const char* what;
        Vec3 at;
        float spatial, yaw;
        const char* direction;
        const char* line;
    } cases[] = {
        {"on the left", {-4, 0, 0.5f}, 1, 0, "left", "\u2190 [heavy steps, left]"},
        {"on the right", {4, 0, 1}, 1, 0, "right", "[heavy steps, right] \u2192"},
        {"behind", {0.5f, 0, -4}, 1, 0, "behind", "\u2193 [heavy steps, behind]"},
        {"ahead", {0.5f, 0, 4}, 1, 0, "", "[heavy steps]"},
        {"ahead, with the player turned right", {4, 0, 0}, 1, 90, "", "[heavy steps]"},
        {"behind, with the player turned right", {-4, 0, 0}, 1, 90, "behind", "\u2193 [heavy steps, behind]"},
        {"from no place in the house", {-4, 0, 0}, 0, 0, "", "[heavy steps]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new room for each case keeps the trace down to the single event checked below.
        Room room(c.at, c.spatial, c.yaw);
        room.play("sfx/hunterStep1");
        EXPECT_EQ(room.line(1), c.line);
        ASSERT_EQ(room.h.events("caption").size(), 1u);
        const TraceEvent& shown = *room.h.events("caption").front();
        EXPECT_EQ(shown.str("event"), "shown");
        EXPECT_EQ(shown.str("direction"), c.direction);
        EXPECT_EQ(shown.str("clip"), "sfx/hunterStep1");
    }
}

TEST(Captions, LastWhileTheSoundPlaysAndALittleAfterShareALineAndStayOffWhenOff) {
    Room room({-4, 0, 0});
    const double length = room.h.world().assets().load<AudioClip>("sfx/hunterStep1")->length();
    room.play("sfx/hunterStep1");
    room.play("sfx/hunterStep2");  // the same words: one line
    EXPECT_EQ(room.line(1), "\u2190 [heavy steps, left]");
    EXPECT_EQ(room.line(2), "");
    room.play("sfx/DropItem");  // another sound: the newest at the bottom
    EXPECT_EQ(room.line(1), "\u2190 [something clatters, left]");
    EXPECT_EQ(room.line(2), "\u2190 [heavy steps, left]");
    // Both captions belong to this one source, so the move turns the clatter as well, which the
    // event list below counts on.
    room.h.get<AudioSource>("Source")->object().set_position(Vec3(0.5f, 0, -4));
    room.h.step();
    EXPECT_EQ(room.line(2), "\u2193 [heavy steps, behind]") << "turned with its source";
    // The first step began a few frames ago, so this ends inside the second for which its caption
    // outlasts the sound.
    room.h.run_for(length + 0.9);
    EXPECT_NE(room.line(2), "") << "still up for a second after the sound ends";
    room.h.run_for(2.5);
    EXPECT_EQ(room.line(1), "");
    std::vector<std::string> events;
    for (const TraceEvent* e : room.h.events("caption")) events.push_back(e->str("event") + " " + e->str("text"));
    // The second step has no "shown" of its own because it joined the first one's line. The steps'
    // caption, the older one, turns before the clatter's.
    EXPECT_EQ(events, (std::vector<std::string>{"shown heavy steps", "shown something clatters", "turned heavy steps",
                                                "turned something clatters", "hidden heavy steps",
                                                "hidden something clatters"}));

    Room quiet({-4, 0, 0}, 1, 0, false);
    quiet.play("sfx/hunterStep1");
    quiet.play("sfx/playerStep1");
    EXPECT_EQ(quiet.line(1), "") << "captions are off by default";
    // Switched on in the middle of a sound: the hunter's clip has to outlast the frames run so far
    // for its caption to appear without being played again.
    quiet.h.world().service<Settings>().set(Settings::Id::Captions, 1.0f);
    quiet.play("sfx/playerStep1");
    EXPECT_EQ(quiet.line(1), "\u2190 [heavy steps, left]") << "the step still sounding; the player's own steps have none";
    EXPECT_EQ(quiet.line(2), "");
}

// The captions sit low, the info line higher: three captions never cover it on any screen.
TEST(Captions, NeverCoverTheInfoLine) {
    const Phone screens[] = {
        {"800 x 500", 800, 500, 0, 0, 0, 0}, {"19.5:9", 2340, 1080, 132, 0, 0, 63}, {"4:3", 2048, 1536, 0, 0, 0, 0}};
    for (const auto& p : screens) {
        SCOPED_TRACE(p.name);
        Harness h;
        // The screen is set before the scene loads, so the layout is made for this size from the
        // start.
        p.put_on(h.world().service<Screen>());
        ASSERT_TRUE(h.load_scene("devices"));
        h.step();
        h.find("GameUI/InfoLine")->set_active(true);
        h.get<Text>("GameUI/InfoLine")->text = "Vazar will be unconscious for 60 seconds.";
        for (int n = 1; n <= 3; ++n) {
            // Switched on by hand, so three lines can be measured at once without three sounds to
            // cause them.
            h.find("Player/Captions/Line" + std::to_string(n))->set_active(true);
            h.get<Text>("Player/Captions/Line" + std::to_string(n))->text = "\u2193 [a door creaks, behind]";
        }
        // The new texts and active flags need a frame before the rectangles are read.
        h.step();
        const Interface& ui = h.world().service<Interface>();
        const Rect info = *ui.rect_of(*h.find("GameUI/InfoLine"));
        for (int n = 1; n <= 3; ++n) {
            const Rect line = *ui.rect_of(*h.find("Player/Captions/Line" + std::to_string(n)));
            // Here y grows upwards, so the top of a caption must stay under the bottom edge of the
            // info line.
            EXPECT_LT(line.max.y, info.min.y) << "line " << n;
            EXPECT_GE(line.min.y, p.bottom - 0.5f) << "line " << n << " above the safe area's bottom";
        }
    }
}

// The script of the hunter's floor turns the captions on by touch and shows the hunter's steps
// coming from about the player as it patrols.
TEST(Captions, TheHunterFloorScriptShowsTheStepsWithTheirDirections) {
    Harness h;
    ASSERT_TRUE(h.load_scene("hunter"));
    std::ifstream file(std::string(LD_DEFAULT_CONTENT_DIR) + "/scripts/captions.txt");
    std::stringstream text;
    text << file.rdbuf();
    Script script;
    std::string error;
    ASSERT_TRUE(parse_script(text.str(), "captions.txt", script, error)) << error;
    ScriptRunner(h.world(), script, Harness::kDefaultDt).run(20000);
    // Any message logged during the run fails the test and is shown as the reason.
    for (const TraceEvent* e : h.events("log")) ADD_FAILURE() << e->str("message");
    std::set<std::string> directions;
    for (const TraceEvent* e : h.events("caption"))
        if (e->str("text") == "heavy steps" && e->str("event") != "hidden") directions.insert(e->str("direction"));
    // Ahead is kept as an empty string and counts as a direction too, so three means at least two
    // of left, right and behind were seen.
    EXPECT_GE(directions.size(), 3u) << "ahead, to a side and behind, as the player looks about";
    EXPECT_TRUE(h.events("hunterCapture").empty()) << "the hunter made safe";
}

}  // namespace
}  // namespace ld::test
