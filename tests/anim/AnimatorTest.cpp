/*
 * Drives Animators through whole scenes in a test harness: a controller is parsed and stored, a
 * scene that names it is loaded, parameters are set, and stepping the harness moves time on.
 * Results are read from the Animator's state, from the pose of the animated objects, from the log
 * of an AnimProbe beside the Animator, and from trace events. Parameters take effect in the step
 * that follows, so the order of setting and stepping matters throughout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AnimProbe.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// Idle -> Swing on the trigger "attack" from any state; Swing (0.5 s, moves Arm from x 0 to 1) goes
// back to Idle (a 1 s loop) once played through. A -> B on the bool "go" after A has played
// through.
constexpr const char* kSwing = R"({
  "parameters": [{"name": "attack", "type": "trigger"}, {"name": "go", "type": "bool"},
                 {"name": "level", "type": "float"}, {"name": "n", "type": "int"}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": {"loop": true, "length": 1, "tracks": []}},
    {"name": "Swing", "clip": {"tracks": [{"path": "Arm", "property": "position", "interpolation": "linear",
                                            "keys": [[0, [0, 0, 0]], [0.5, [1, 0, 0]]]}]}},
    {"name": "High", "clip": null},
    {"name": "Second", "clip": null}
  ],
  "transitions": [
    {"from": "any", "to": "Swing", "conditions": [{"parameter": "attack"}]},
    {"from": "Swing", "to": "Idle", "exitTime": 1},
    {"from": "Idle", "to": "High", "conditions": [{"parameter": "level", "greater": 0.5}]},
    {"from": "Idle", "to": "Second", "conditions": [{"parameter": "n", "equals": 2}, {"parameter": "go"}]},
    {"from": "High", "to": "Idle", "conditions": [{"parameter": "level", "less": 0.5}]},
    {"from": "Second", "to": "Idle", "conditions": [{"parameter": "n", "notEquals": 2}]}
  ]})";

// One scene with everything most tests need: "Bat" carries the Animator and the probe, and its
// child "Arm" is what the position tracks move. The pointers refer to objects in the harness's
// world, so they are good only as long as the Rig.
struct Rig {
    Harness h;
    Animator* anim = nullptr;
    AnimProbe* probe = nullptr;
    Object* arm = nullptr;

    explicit Rig(const char* controller_json, const char* controller = "animations/test") {
        // Warnings that are given once are remembered outside the harness; forgetting them here
        // lets each test count from zero.
        log::reset_first_times();
        // Stored before the scene is loaded, because the scene finds the controller by this name.
        add_controller(h, controller, controller_json);
        const std::string scene = std::string(R"({"objects": [{"name": "Root", "children": [
            {"name": "Bat", "components": [{"type": "Animator", "controller": ")") +
                                  controller +
                                  R"("}, {"type": "AnimProbe"}],
             "children": [{"name": "Arm"}]}]}]})";
        EXPECT_TRUE(h.load_scene_text(scene, "anim.json"));
        EXPECT_TRUE(h.issues().empty()) << h.issues().front().to_string();
        anim = h.get<Animator>("Root/Bat");
        probe = h.get<AnimProbe>("Root/Bat");
        arm = h.find("Root/Bat/Arm");
    }
    float x() const { return arm->local_position().x; }
    // Lists the state changes as "from>to" in order. Parameter changes are traced as "anim" events
    // too, but carry no state, so they are left out.
    std::vector<std::string> states() const {
        std::vector<std::string> out;
        for (const TraceEvent* e : h.events("anim"))
            if (!e->str("state").empty()) out.push_back(e->str("from") + ">" + e->str("state"));
        return out;
    }
};

TEST(Animator, ATriggerLeadsToTheNamedStateAndIsUsedUp) {
    Rig r(kSwing);
    r.h.step(1, 0.1f);
    EXPECT_EQ(r.anim->current_state_name(), "Idle");
    r.anim->set_trigger("attack");
    r.h.step(1, 0.1f);
    EXPECT_EQ(r.anim->current_state_name(), "Swing");
    EXPECT_FALSE(r.anim->get_bool("attack")) << "the transition used the trigger up";
    // Swing starts and advances within the same frame: 0.1 s of its 0.5 s puts the arm at 0.2.
    EXPECT_NEAR(r.x(), 0.2f, 1e-5f);
    // A trigger nobody can use (from any state into the state already playing) stays set...
    r.anim->set_trigger("attack");
    // Swing is now at 0.4 s, just short of its end.
    r.h.step(3, 0.1f);
    EXPECT_EQ(r.anim->current_state_name(), "Swing");
    EXPECT_TRUE(r.anim->get_bool("attack"));
    // ...until Swing has played through: back to Idle, which the trigger leaves at once.
    r.h.step(1, 0.1f);
    // This step brings Swing to 0.5 s. It ends, Idle is entered and the waiting trigger leaves it
    // again, all in one frame, so two changes are recorded for one step.
    EXPECT_EQ(r.states(), (std::vector<std::string>{"Idle>Swing", "Swing>Idle", "Idle>Swing"}));
    EXPECT_FALSE(r.anim->get_bool("attack"));
    // The first event of all is the setting of the trigger, traced before any change of state.
    const auto params = r.h.events("anim");
    ASSERT_FALSE(params.empty());
    EXPECT_EQ(params.front()->str("object"), "Root/Bat");
    EXPECT_EQ(params.front()->str("parameter"), "attack");
    EXPECT_TRUE(params.front()->flag("value"));
}

// The next state starts when the exit time is reached, not at the next frame boundary.
TEST(Animator, AnExitTimeSplitsTheFrame) {
    for (const float dt : {0.1f, 0.3f, 0.7f}) {
        Rig r(kSwing);
        r.anim->set_trigger("attack");
        // The fewest frames that cover 0.7 s: 7, 3 and 1 for the three frame lengths. The small
        // subtraction keeps a rounding error in the division from adding a frame.
        const int frames = static_cast<int>(std::ceil(0.7f / dt - 1e-4f));
        r.h.step(frames, dt);
        EXPECT_EQ(r.anim->current_state_name(), "Idle") << dt;
        // Idle lasts 1 s, so its normalized time equals its seconds. Three frames of 0.3 s make
        // 0.9 s; Swing took 0.5 of them, and Idle must already stand at 0.4.
        EXPECT_NEAR(r.anim->normalized_time(), frames * dt - 0.5f, 1e-4f) << dt;
        // Idle has no tracks, so the arm stays where Swing put it. A Swing cut off at a frame
        // boundary would leave it short of 1.
        EXPECT_FLOAT_EQ(r.x(), 1.0f) << "Swing ended on its last key at " << dt;
    }
}

TEST(Animator, ABoolTransitionWaitsForItsExitTime) {
    constexpr const char* kAB = R"({
      "parameters": [{"name": "go", "type": "bool"}],
      "states": [{"name": "A", "clip": {"length": 0.5}}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "go"}], "exitTime": 1}]})";
    struct Case {
        float set_at;
        float clear_at;  // < 0: never
        float check_before, check_after;
        bool moves;
    };
    // A plays through at 0.5 s. Set early, "go" has to wait until then; set at 0.8 s, it acts at
    // once, since the exit time is already past; set and cleared again before 0.5 s, it leaves no
    // trace and A stays.
    for (const Case c : {Case{0.1f, -1, 0.48f, 0.52f, true}, Case{0.8f, -1, 0.78f, 0.82f, true},
                         Case{0.1f, 0.4f, 0.48f, 0.9f, false}}) {
        Rig r(kAB);
        const float dt = 0.02f;
        // Parameters are set before the step that ends at t and states are checked after it. Times
        // are compared with a tolerance because f * dt is rounded; a clear_at of -1 matches no
        // frame.
        for (int f = 1; f * dt < 1.0f; ++f) {
            const float t = f * dt;
            if (std::fabs(t - c.set_at) < 1e-4f) r.anim->set_bool("go", true);
            if (std::fabs(t - c.clear_at) < 1e-4f) r.anim->set_bool("go", false);
            r.h.step(1, dt);
            if (std::fabs(t - c.check_before) < 1e-4f) {
                EXPECT_EQ(r.anim->current_state_name(), "A") << c.set_at;
            }
            if (std::fabs(t - c.check_after) < 1e-4f) {
                EXPECT_EQ(r.anim->current_state_name(), c.moves ? "B" : "A") << c.set_at;
            }
        }
    }
}

TEST(Animator, NumberConditions) {
    Rig r(kSwing);
    r.anim->set_float("level", 0.6f);
    r.h.step();
    EXPECT_EQ(r.anim->current_state_name(), "High");
    r.anim->set_float("level", 0.5f);
    r.h.step();
    // "less" is strict, and so High is kept at exactly the limit.
    EXPECT_EQ(r.anim->current_state_name(), "High") << "0.5 is not less than 0.5";
    r.anim->set_float("level", 0.1f);
    // Set together with the level, so that Idle is entered with one of the two conditions for
    // Second already met; both are needed.
    r.anim->set_int("n", 2);
    r.h.step();
    EXPECT_EQ(r.anim->current_state_name(), "Idle") << "n equals 2 but go is false";
    r.anim->set_bool("go", true);
    r.h.step();
    EXPECT_EQ(r.anim->current_state_name(), "Second");
    r.anim->set_int("n", 3);
    r.h.step();
    EXPECT_EQ(r.anim->current_state_name(), "Idle");
    // Conditions only read numbers. Unlike a trigger, a parameter that led to a change keeps its
    // value.
    EXPECT_EQ(r.anim->get_int("n"), 3);
    EXPECT_FLOAT_EQ(r.anim->get_float("level"), 0.1f);
}

// Turns the object itself, given by the empty path, 90 degrees about y in 1 s and calls End on the
// last key. It does not loop, so it stays open.
constexpr const char* kOpen = R"({
  "states": [{"name": "Open", "clip": {
    "tracks": [{"path": "", "property": "rotation", "interpolation": "linear",
                "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}],
    "events": [{"time": 1, "method": "End"}]}}]})";

// Covers the way a trap uses its Animator: speed 0 to pause the jaws, 1 to go on, and an event at
// the end of the clip. The angle follows the time played: 0.5 s gives 45 degrees, 0.75 s gives
// 67.5.
TEST(Animator, SpeedZeroHoldsThePoseAndOneResumes) {
    Rig r(kOpen);
    Object* bat = r.h.find("Root/Bat");
    auto yaw = [&] { return to_euler_degrees(bat->local_rotation()).y; };
    r.h.run_for(0.5);
    EXPECT_NEAR(yaw(), 45.0f, 1e-3f);
    r.anim->speed = 0.0f;
    // Long enough to finish the clip twice over if any time leaked through.
    r.h.run_for(2.0);
    EXPECT_NEAR(yaw(), 45.0f, 1e-3f);
    EXPECT_NEAR(r.anim->normalized_time(), 0.5f, 1e-4f);
    EXPECT_EQ(r.probe->log, "");
    r.anim->speed = 1.0f;
    r.h.run_for(0.25);
    EXPECT_NEAR(yaw(), 67.5f, 1e-3f);
    // Played time comes to 1.05 s, past the end, so the angle stops at 90 and End is called
    // although no frame lands on 1 s exactly.
    r.h.run_for(0.3);
    EXPECT_NEAR(yaw(), 90.0f, 1e-3f);
    EXPECT_EQ(r.probe->log, "End") << "the clip's last event calls once, at its end";
    r.h.run_for(1.0);
    EXPECT_EQ(r.probe->log, "End");
}

TEST(Animator, AnEventFiresOncePerPassThroughItsTime) {
    struct Case {
        bool loop;
        float dt;
        int frames;
        const char* log;
    };
    // At the seam of a loop, End at 1 s comes before Start at 0 s of the next pass. After 2.25 s
    // the third pass has reached 0.25 and called only Start; after 2.8 s it has reached 0.8 and
    // called Mid as well. A clip that does not loop calls each event once, even in a frame of 5 s.
    const Case cases[] = {
        {true, 1.0f / 60, 135, "Start Mid End Start Mid End Start"},  // 2.25 s
        {true, 0.7f, 4, "Start Mid End Start Mid End Start Mid"},  // 2.8 s, frames jump over events
        {true, 2.25f, 1, "Start Mid End Start Mid End Start"},     // one long frame
        {false, 1.0f / 60, 135, "Start Mid End"},
        {false, 5.0f, 1, "Start Mid End"},
    };
    for (const Case& c : cases) {
        const std::string json =
            std::string(R"({"states": [{"name": "S", "clip": {"length": 1, "loop": )") +
            (c.loop ? "true" : "false") + R"(, "events": [
            {"time": 0, "method": "Start"}, {"time": 0.5, "method": "Mid"}, {"time": 1, "method": "End"}]}}]})";
        Rig r(json.c_str());
        r.h.step(c.frames, c.dt);
        EXPECT_EQ(r.probe->log, c.log) << (c.loop ? "loop" : "once") << " at " << c.dt;
    }
}

// However fast a loop plays, a frame fires each of its events a bounded number of times and ends.
TEST(Animator, AHugePlaybackSpeedFiresBoundedEventsAndNeverHangs) {
    // The speed is close to the largest float, so one frame spans far more passes than could be
    // played one by one.
    Rig r(R"({"states": [{"name": "S", "speed": 3e38, "clip": {"length": 1, "loop": true,
        "events": [{"time": 0.5, "method": "Mid"}]}}]})");
    r.h.step(3);
    const std::string& log = r.probe->log;
    size_t mids = 0;
    // Counts the calls by searching on from one character past each hit; the limit is 64 for each
    // of the 3 frames.
    for (size_t p = log.find("Mid"); p != std::string::npos; p = log.find("Mid", p + 1)) ++mids;
    EXPECT_LE(mids, 3u * 64u);
}

TEST(Animator, EventArgumentsReachTheMethodAndAnEventNobodyTakesWarnsOnce) {
    // Count takes an int, so the argument 2.6 arrives rounded, as 3. No component has a method
    // called "Nobody".
    Rig r(R"({"states": [{"name": "S", "clip": {"length": 1, "loop": true, "events": [
        {"time": 0.1, "method": "Count", "arg": 3}, {"time": 0.2, "method": "Count", "arg": 2.6},
        {"time": 0.3, "method": "Say", "arg": "hi"}, {"time": 0.4, "method": "Nobody"}]}}]})");
    // One and a half passes of the loop: all four events lie before 0.5 s, so each comes up twice.
    r.h.run_for(1.5);
    EXPECT_EQ(r.probe->log, "Count3 Count3 Say:hi Count3 Count3 Say:hi");
    r.probe->set_enabled(false);  // a switched-off receiver is passed over
    r.h.run_for(1.0);
    EXPECT_EQ(r.probe->log, "Count3 Count3 Say:hi Count3 Count3 Say:hi");
    // "Nobody" came up again in the last second, yet the warning must appear only once.
    int warnings = 0;
    for (const TraceEvent* e : r.h.events("log"))
        if (e->str("message").find("\"Nobody\"") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST(Animator, ASwitchedOffAnimatorNeitherMovesNorCalls) {
    constexpr const char* kLoop = R"({"states": [{"name": "S", "clip": {"length": 1, "loop": true,
        "tracks": [{"path": "Arm", "property": "position", "interpolation": "linear",
                    "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}],
        "events": [{"time": 0.5, "method": "Mid"}]}}]})";
    // Switches off either the Animator itself or the topmost object above it; both must have the
    // same effect.
    for (const bool by_object : {false, true}) {
        Rig r(kLoop);
        r.h.step(3, 0.1f);
        EXPECT_NEAR(r.x(), 0.3f, 1e-5f);
        if (by_object)
            r.h.find("Root")->set_active(false);
        else
            r.anim->set_enabled(false);
        // Two seconds are two whole passes, so a running Animator would have called Mid twice by
        // now.
        r.h.step(20, 0.1f);
        EXPECT_NEAR(r.x(), 0.3f, 1e-5f) << "keeps its pose";
        EXPECT_EQ(r.probe->log, "") << "calls nothing";
        if (by_object)
            r.h.find("Root")->set_active(true);
        else
            r.anim->set_enabled(true);
        // Time spent switched off is not made up: the clip goes on from 0.3 s to 0.4 s.
        r.h.step(1, 0.1f);
        EXPECT_NEAR(r.x(), 0.4f, 1e-5f) << "goes on from where it stopped";
        // Reaches 0.6 s and so passes Mid at 0.5 s for the first time.
        r.h.step(2, 0.1f);
        EXPECT_EQ(r.probe->log, "Mid");
    }
}

TEST(Animator, ACrossFadeBlendsAndReportsTheStateBeingLeft) {
    Rig r(R"({"parameters": [{"name": "go", "type": "bool"}],
      "states": [
        {"name": "A", "clip": {"tracks": [{"path": "Arm", "property": "position", "keys": [[0, [0, 0, 0]]]}]}},
        {"name": "B", "clip": {"tracks": [{"path": "Arm", "property": "position", "keys": [[0, [1, 0, 0]]]}]}}],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "go"}], "duration": 0.2}]})");
    r.h.step(1, 0.1f);
    r.anim->set_bool("go", true);
    // The fade lasts 0.2 s and starts in this frame, so after 0.1 s the two poses count equally:
    // half of 0 and half of 1 is 0.5.
    r.h.step(1, 0.1f);
    EXPECT_TRUE(r.anim->is_in_transition());
    // The state being left stays the current one until the fade is over; code that waits for B by
    // its current name sees it only then.
    EXPECT_EQ(r.anim->current_state_name(), "A");
    EXPECT_EQ(r.anim->next_state_name(), "B");
    EXPECT_NEAR(r.x(), 0.5f, 1e-5f);
    r.anim->speed = 0.0f;
    // These 0.5 s would finish the fade more than twice over.
    r.h.step(5, 0.1f);
    EXPECT_NEAR(r.x(), 0.5f, 1e-5f) << "speed 0 holds a cross-fade too";
    r.anim->speed = 1.0f;
    // The remaining 0.1 s completes the fade, and B becomes current.
    r.h.step(1, 0.1f);
    EXPECT_FALSE(r.anim->is_in_transition());
    EXPECT_EQ(r.anim->current_state_name(), "B");
    EXPECT_NEAR(r.x(), 1.0f, 1e-5f);
}

TEST(Animator, EachCopyOfATemplateSharesTheControllerButNotItsState) {
    Harness h;
    add_controller(h, "animations/ab", R"({"parameters": [{"name": "go", "type": "bool"}],
        "states": [{"name": "A"}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "go"}]}]})");
    h.add_template(
        "swinger",
        R"({"name": "Swinger", "components": [{"type": "Animator", "controller": "animations/ab"}]})");
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "One", "template": "swinger"},
                                                   {"name": "Two", "template": "swinger"}]})"));
    Animator* one = h.get<Animator>("One");
    Animator* two = h.get<Animator>("Two");
    ASSERT_TRUE(one && two);
    // The same pointer: the parsed controller is shared, while parameters and the current state
    // belong to each Animator. Otherwise setting "go" on one would move both.
    EXPECT_EQ(one->controller.get(), two->controller.get());
    one->set_bool("go", true);
    h.step();
    EXPECT_EQ(one->current_state_name(), "B");
    EXPECT_EQ(two->current_state_name(), "A");
    EXPECT_FALSE(two->get_bool("go"));
    // Both copies are counted by the service, one entry for each Animator.
    EXPECT_EQ(h.world().service<AnimationService>().size(), 2u);
}

TEST(Animator, NamesTheControllerLacksWarnOnceAndChangeNothing) {
    Rig r(kSwing);
    r.anim->set_bool("nope", true);
    // Repeated on purpose: the second call with the same name must not warn again.
    r.anim->set_bool("nope", true);
    EXPECT_FALSE(r.anim->get_bool("nope"));
    // The name exists but has another type. Setting a bool as a number and firing it as a trigger
    // are separate mistakes, with a warning for each.
    r.anim->set_float("go", 1.0f);  // a bool
    r.anim->set_trigger("go");
    r.anim->play("Nowhere");
    r.h.step();
    EXPECT_EQ(r.anim->current_state_name(), "Idle");
    EXPECT_FALSE(r.anim->get_bool("go"));
    int warnings = 0;
    for (const TraceEvent* e : r.h.events("log")) warnings += e->str("level") == "warn";
    // The four are "nope" as a bool, "go" as a float, "go" as a trigger, and the unknown state
    // "Nowhere".
    EXPECT_EQ(warnings, 4) << "one for each name and use";

    Harness h;  // and an Animator with no controller at all is inert
    ASSERT_TRUE(h.load_scene_text(
        R"({"objects": [{"name": "Bare", "components": [{"type": "Animator"}]}]})"));
    Animator* bare = h.get<Animator>("Bare");
    bare->set_trigger("attack");
    h.step();
    // With no controller there is no state, and the name comes back empty. A trap relies on this
    // to tell that no opening animation will free the player.
    EXPECT_EQ(bare->current_state_name(), "");
    EXPECT_FALSE(bare->is_in_transition());
}

TEST(Animator, ControllerMistakesNameTheFileAndThePlace) {
    struct Case {
        const char* json;
        const char* says;
    };
    // The messages lead to the entry by its index, and for states by name as well. A mistake
    // inside an inline clip is reported with the state's place first and the clip's own place
    // after it. A clip that is named but not found is a mistake, while a state with no clip at all
    // is accepted, as other tests here show.
    const Case cases[] = {
        {R"({"states": []})", "states: expected a list of states"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z", "exitTime": 1}]})",
         "transitions[0].to: no state \"Z\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "needs conditions, an exit time or both"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "any", "to": "A", "conditions": [{"parameter": "x"}]}]})",
         "conditions[0].parameter: no parameter \"x\""},
        {R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "f", "equals": 1}]}]})",
         "compares with \"greater\" or \"less\""},
        {R"({"parameters": [{"name": "b", "type": "blob"}], "states": [{"name": "A"}]})",
         "parameters[0].type"},
        {R"({"states": [{"name": "A", "clip": "animations/none_such"}]})",
         "states[0] \"A\".clip: no animation clip \"animations/none_such\""},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"path": "", "property": "colour", "keys": [[0, 1]]}]}}]})",
         "states[0] \"A\".clip: tracks[0].property"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "a second state named \"A\""},
        {R"({"states": [{"name": "A", "speeed": 2}]})",
         "states[0] \"A\".speeed: states have no such field"},
        {R"({"parameters": [{"name": "b", "type": 1}], "states": [{"name": "A"}]})",
         "parameters[0].type: expected \"bool\""},
        {R"({"parameters": [{"name": "f", "type": "float", "default": 1e300}], "states": [{"name": "A"}]})",
         "parameters[0].default: does not fit a float"},
        {R"({"parameters": [{"name": "n", "type": "int", "default": 4294967298}], "states": [{"name": "A"}]})",
         "parameters[0].default: does not fit a int"},
        {R"({"states": [{"name": "A", "speed": 1e300}]})", "states[0] \"A\".speed"},
    };
    // The parser looks up clips by name in a world's assets, so even these texts need a harness;
    // one serves for all of them.
    Harness h;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::parse(h.world().assets(), c.json,
                                               "content/animations/bad.json", error));
        EXPECT_EQ(error.rfind("content/animations/bad.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // In a scene: the Animator is left without a controller and the issue names file, object,
    // field.
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "Door", "components": [
        {"type": "Animator", "controller": "animations/none_such"}]}]})",
                                  "house.json"));
    // Exactly one issue: the bad name must not cause follow-on reports.
    ASSERT_EQ(h.issues().size(), 1u);
    EXPECT_EQ(h.issues()[0].file, "house.json");
    EXPECT_EQ(h.issues()[0].object, "Door");
    EXPECT_EQ(h.issues()[0].field, "Animator.controller");
    // The scene still loads and runs; the Animator is simply left without a controller.
    h.step();
    EXPECT_EQ(h.get<Animator>("Door")->controller, nullptr);
}

}  // namespace
}  // namespace ld::test
