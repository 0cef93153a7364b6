/*
 * Exercises the command line, the script language and scene loading from the outside, judging them
 * by return codes, message text and trace output. The command line tests turn a list of words into
 * an AppOptions through one small helper; tests that need a whole run hand such options to
 * run_headless and then read back the trace file or the captured stderr. The other tests build a
 * Harness world in the same process, advance it frame by frame and look at the trace events it
 * recorded. Files are written into a TempDir for each test, so no test depends on what another
 * left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "app/AppOptions.h"
#include "app/HeadlessApp.h"
#include "app/ScriptRunner.h"
#include "app/TraceTypes.h"
#include "platform/ui/Button.h"
#include "platform/core/World.h"
#include "platform/io/SceneManager.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

TEST(Runner, RunsTheDemoSceneFromAScriptAndWritesATrace) {
    TempDir dir;
    const std::string script = dir.path() + "/look.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the run opens the script.
    std::ofstream(script) << "wait 0.5\npress take\naxis MX 1\nframes 3\n";
    AppOptions o;
    o.headless = true;
    o.scene = "demo";
    o.script = script;
    o.trace = dir.path() + "/trace.jsonl";
    o.store_dir = dir.path() + "/store";
    o.dt = 0.1;
    ASSERT_EQ(run_headless(o), 0);
    std::ifstream in(o.trace);
    std::string line;
    int scene = 0, script_lines = 0;
    while (std::getline(in, line)) {
        // Both texts must stand on the same trace line for the sum to grow by one. The patterns
        // have no space after the colon, so they depend on the compact form in which the trace is
        // written.
        scene += line.find("\"type\":\"scene\"") != std::string::npos && line.find("\"name\":\"demo\"") != std::string::npos;
        script_lines += line.find("\"type\":\"script\"") != std::string::npos;
    }
    EXPECT_EQ(scene, 1);
    // One trace line for each command: wait, press, axis and frames.
    EXPECT_EQ(script_lines, 4);
    // A script that does not parse stops the run before it starts.
    std::ofstream(script, std::ios::trunc) << "wait 1\njump\n";
    // The options are the same as in the good run; only the script differs, so the 2 comes from
    // the unknown command on its second line.
    EXPECT_EQ(run_headless(o), 2);
}

// Calls the real parser with an argument list as main would get it. The words are taken by value
// because the parser wants writable char pointers, and these point into the local strings, which
// live until the call returns. No null pointer ends argv, so the count alone bounds it.
bool parse(std::vector<std::string> args, AppOptions& o, std::string& error) {
    // The program name has to go in before the pointers are collected: inserting later could move
    // the strings and leave argv dangling.
    args.insert(args.begin(), "lastday");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parse_app_options(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(CommandLine, HelpSaysWhatEveryOptionDoes) {
    AppOptions o;
    // Starts with some text so that the check below proves the parser clears it. False with an
    // empty error is how a caller tells a request for help from a mistake.
    std::string error = "unset";
    EXPECT_FALSE(parse({"--help"}, o, error));
    EXPECT_EQ(error, "") << "help is no error";
    const std::string usage = app_usage();
    for (const char* option :
         {"--scene", "--headless", "--frames", "--seconds", "--dt", "--seed", "--script", "--trace",
          "--print-trace", "--store", "--content", "--assets", "--log", "--screenshot", "--size",
          "--fullscreen", "--show-frame-time", "--quality", "--clock", "--help"}) {
        // The line break and two spaces tie the match to the start of an option's own entry, so a
        // mention of the option inside another description does not count.
        const size_t at = usage.find("\n  " + std::string(option));
        ASSERT_NE(at, std::string::npos) << option;
        const size_t end = usage.find('\n', at + 1);
        // The distance includes the line break before the entry. A bare "--show-frame-time" would
        // give 1 + 2 + 17 = 20 and fail; more than 28 means that text follows the name.
        EXPECT_GT(end - at, 28u) << option << " has no description";
    }
}

TEST(CommandLine, TheQualityLevelIsLowMediumOrHigh) {
    const struct {
        const char* arg;
        int level;
    } cases[] = {{"low", 0}, {"medium", 1}, {"high", 2}};
    for (const auto& c : cases) {
        // Fresh options for each word, so a level left by the case before cannot make this one
        // pass.
        AppOptions o;
        std::string error;
        EXPECT_TRUE(parse({"--quality", c.arg}, o, error)) << error;
        EXPECT_EQ(o.quality, c.level) << c.arg;
    }
    AppOptions o;
    std::string error;
    // The default lies outside 0 to 2, which keeps "not given" apart from "low".
    EXPECT_EQ(o.quality, -1) << "the game chooses unless told";
    EXPECT_FALSE(parse({"--quality", "4x"}, o, error));
    EXPECT_NE(error.find("\"4x\" is not low, medium or high"), std::string::npos) << error;
}

// The rewards' wall clock is set from the command line and moved by scripts; a reading that is no
// date, or a length that is no length, is named before the run starts.
TEST(CommandLine, TheClockIsSetByAnOptionAndMovedByAScript) {
    AppOptions o;
    std::string error;
    // The text has the right shape, but February 2024 has 29 days, so the parser must check the
    // calendar and not just the pattern.
    EXPECT_FALSE(parse({"--headless", "--clock", "2024-02-30T10:00:00"}, o, error));
    EXPECT_NE(error.find("--clock: \"2024-02-30T10:00:00\" is not a date and time"), std::string::npos) << error;
    const struct {
        const char* line;
        const char* error;  // "" for a good line
    } lines[] = {
        {"clock set 2024-05-01T23:59:30+02:00", ""},
        {"clock advance 30m", ""},
        {"clock advance -1d", ""},
        {"clock set tomorrow", "line 1: \"clock set\": \"tomorrow\" is not a date and time"},
        {"clock advance soon", "line 1: \"clock advance\": \"soon\" is not a length"},
        {"clock stop", "line 1: \"clock\" needs set DATE or advance LENGTH"},
        {"clock advance", "line 1: \"clock\" needs set DATE or advance LENGTH"},
    };
    for (const auto& l : lines) {
        Script script;
        const bool ok = parse_script(l.line, "t.txt", script, error);
        // An empty expected error marks a line that must parse. The error text is looked at only
        // after a failure, since it may still hold the message of an earlier line.
        EXPECT_EQ(ok, *l.error == '\0') << l.line;
        if (!ok) {
            EXPECT_NE(error.find(l.error), std::string::npos) << error;
        }
    }

    TempDir dir;
    const std::string file = dir.path() + "/clock.txt";
    // The frames commands between the clock changes give the run a frame under each reading.
    std::ofstream(file) << "frames 1\nclock advance 1d\nframes 1\nclock set 2030-01-01T00:00:00Z\nframes 1\n";
    // The c_str() pointers come from temporaries, which is fine here: they live to the end of the
    // full expression, and the helper's vector copies the text into strings of its own.
    ASSERT_TRUE(parse({"--headless", "--scene", "demo", "--clock", "2024-05-01T23:59:30+02:00", "--script",
                       file.c_str(), "--store", (dir.path() + "/store").c_str(), "--trace",
                       (dir.path() + "/trace.jsonl").c_str()},
                      o, error))
        << error;
    ASSERT_EQ(run_headless(o), 0);
    std::ifstream in(dir.path() + "/trace.jsonl");
    std::vector<std::string> readings;
    // The pattern before the reading is 9 characters long, and a reading such as
    // 2024-05-01T23:59:30+02:00 is 25: 19 for date and time, 6 for the offset.
    for (std::string line; std::getline(in, line);)
        if (line.find("\"type\":\"clock\"") != std::string::npos)
            readings.push_back(line.substr(line.find("\"local\":\"") + 9, 25));
    // The first reading is the one from the option, the others follow the two clock commands.
    // Advancing by a day keeps the +02:00 offset, while setting the clock takes the offset of the
    // new text, with Z written as +00:00.
    EXPECT_EQ(readings, (std::vector<std::string>{"2024-05-01T23:59:30+02:00", "2024-05-02T23:59:30+02:00",
                                                  "2030-01-01T00:00:00+00:00"}));
}

TEST(CommandLine, TraceTypesToPrintMustExistAndTheKnownOnesAreNamed) {
    AppOptions o;
    std::string error;
    EXPECT_TRUE(parse({"--headless", "--print-trace=take,drop,door"}, o, error)) << error;
    EXPECT_EQ(o.print_only, "take,drop,door");
    // An unknown type alone, an unknown type after a good one, and a trailing comma, whose empty
    // last entry is refused as well.
    for (const char* bad : {"--print-trace=foo", "--print-trace=take,dorr", "--print-trace=take,"}) {
        EXPECT_FALSE(parse({"--headless", bad}, o, error)) << bad;
        EXPECT_NE(error.find("the types are: active, "), std::string::npos) << error;
    }
}

// Every type the game's code emits is one the command line accepts.
TEST(CommandLine, TheKnownTraceTypesAreEveryTypeTheGameEmits) {
    // The sources are found beside the content folder. The macro must not end in a slash, or
    // parent_path would give the content folder itself.
    const std::filesystem::path src =
        std::filesystem::path(LD_DEFAULT_CONTENT_DIR).parent_path() / "src";
    int found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // emit("type" ...), the type perhaps on the next line.
        for (size_t at = text.find("emit("); at != std::string::npos; at = text.find("emit(", at + 5)) {
            size_t q = text.find_first_not_of(" \n", at + 5);
            // Calls whose first argument is not a string literal are passed over, since their type
            // cannot be read from the text.
            if (q == std::string::npos || text[q] != '"') continue;
            const std::string type = text.substr(q + 1, text.find('"', q + 1) - q - 1);
            ++found;
            EXPECT_TRUE(is_trace_type(type))
                << entry.path().filename() << " emits \"" << type << "\", unknown to --print-trace";
        }
    }
    // Without this floor the test would pass with nothing checked if the folder were wrong or the
    // calls were spelled differently.
    EXPECT_GT(found, 30);
}

TEST(CommandLine, AWrongSceneNameListsTheScenesAndNoSceneSaysWhichRuns) {
    TempDir dir;
    AppOptions o;
    o.headless = true;
    // One frame is enough, and it makes the second run, which does start, end by itself.
    o.frames = 1;
    o.store_dir = dir.path();
    o.scene = "sandbx";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_headless(o), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no scene is called \"sandbx\"; the scenes are: Menu, devices, EndScene, sandbox"),
              std::string::npos)
        << err;
    o.scene.clear();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_headless(o), 0);
    // The text is thrown away, but the call is needed: it ends the capture and gives stdout back
    // to the test program.
    testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("running \"Menu\", the first of the build list"), std::string::npos) << err;
}

TEST(CommandLine, NumbersMustBeFiniteAndFitTheirUse) {
    struct Case {
        std::vector<std::string> args;
        const char* says;  // empty: accepted
    };
    // The rows try values that are not finite, too large, fractional or negative.
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit seed can hold, and 1e3 is
    // refused as a seed although it equals 1000. The last row puts seconds, frames and seed
    // exactly on their upper limits, which must be accepted.
    const Case cases[] = {
        {{"--dt", "inf"}, "--dt: \"inf\" is not a frame time in seconds from 0.0001 to 1"},
        {{"--dt", "1e300"}, "--dt: \"1e300\""},
        {{"--dt", "0"}, "--dt: \"0\""},
        {{"--seconds", "nan"}, "--seconds: \"nan\" is not a number of seconds from 0 to 86400"},
        {{"--frames", "nan"}, "--frames: \"nan\" is not a whole number of frames from 0 to 100000000"},
        {{"--frames", "1e300"}, "--frames: \"1e300\""},
        {{"--frames", "2.5"}, "--frames: \"2.5\""},
        {{"--seed", "-1"}, "--seed: \"-1\""},
        {{"--seed", "1e3"}, "--seed: \"1e3\""},
        {{"--seed", "18446744073709551616"}, "--seed: \"18446744073709551616\""},
        {{"--dt", "0.5", "--seconds", "86400", "--frames", "100000000", "--seed", "18446744073709551615"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--headless");
        AppOptions o;
        std::string error;
        EXPECT_EQ(parse(args, o, error), !*c.says) << c.args[0] << " " << c.args[1] << ": " << error;
        // Compares the beginning of the error, so the option's name must come first. For the
        // accepted row the length is 0 and the comparison holds trivially.
        EXPECT_EQ(error.substr(0, std::string(c.says).size()), c.says);
    }
}

TEST(Scenes, LoadByNameIndexAndAsynchronously) {
    TempDir content;
    std::filesystem::create_directories(content.path() + "/scenes");
    std::ofstream(content.path() + "/build.json")
        << R"({"scenes": [{"name": "Menu", "file": "scenes/menu.json"}, {"name": "Game", "file": "scenes/game.json"}]})";
    std::ofstream(content.path() + "/scenes/menu.json") << R"({"objects": [{"name": "Title"}]})";
    std::ofstream(content.path() + "/scenes/game.json") << R"({"objects": [{"name": "House"}]})";
    HarnessOptions options;
    options.content_dir = content.path();
    Harness h(options);
    SceneManager& scenes = h.world().scenes();
    ASSERT_TRUE(h.load_scene("Menu"));
    EXPECT_EQ(scenes.active_index(), 0);
    // Index 1 is the second entry of build.json, "Game". The load is only requested here; the step
    // below carries it out.
    auto op = scenes.load_async(1);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->is_done());
    EXPECT_NE(h.find("Title"), nullptr);  // nothing changes until the end of the frame
    h.step(1);
    EXPECT_TRUE(op->is_done());
    EXPECT_EQ(scenes.active_name(), "Game");
    EXPECT_EQ(scenes.active_index(), 1);
    EXPECT_EQ(h.find("Title"), nullptr);
    EXPECT_NE(h.find("House"), nullptr);
    EXPECT_FALSE(scenes.load("Nowhere"));
    EXPECT_FALSE(scenes.load(7));
    // A step after the two refused loads shows that neither left a request behind to be carried
    // out at the end of the frame.
    h.step(1);
    EXPECT_EQ(scenes.active_name(), "Game");
}

// "tap" touches the screen where a widget is shown, so only what is on top there is pressed;
// "call" runs a registered operation with its argument. Both are traced and both report mistakes.
TEST(Runner, TapGoesThroughThePointerAndCallRunsAnOperation) {
    Harness h;
    // Cover comes after Covered among the children and is larger at the same place, so a tap at
    // Covered's centre meets Cover first. Hidden is inactive and has nothing on the screen to
    // touch.
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Shown", "components": [{"type": "RectTransform", "anchoredPosition": [-200, 0], "size": [80, 80]},
                                       {"type": "Image"}, {"type": "Button", "virtualButton": "take"}]},
      {"name": "Hidden", "active": false, "components": [{"type": "RectTransform", "anchoredPosition": [0, 0], "size": [80, 80]},
                                       {"type": "Image"}, {"type": "Button", "virtualButton": "drop"}]},
      {"name": "Covered", "components": [{"type": "RectTransform", "anchoredPosition": [200, 0], "size": [80, 80]},
                                       {"type": "Image"}, {"type": "Button", "virtualButton": "hide"}]},
      {"name": "Cover", "components": [{"type": "RectTransform", "anchoredPosition": [200, 0], "size": [120, 120]},
                                       {"type": "Image", "raycastTarget": true}]}]}]})"));
    h.step();
    std::string error;
    Script script;
    ASSERT_TRUE(parse_script("tap UI/Shown\ntap UI/Hidden\ntap UI/Covered\nframes 1\n"
                             "call UI/Shown Button.SetInteractable false\ncall UI/Shown Button.Press\n"
                             "call UI/Shown Button.SetInteractable maybe\ncall Nowhere Button.SetInteractable\nframes 2\n",
                             "taps.txt", script, error))
        << error;
    ScriptRunner(h.world(), script, 1.0 / 60.0).run(10);
    std::vector<std::string> pressed;
    for (const TraceEvent* e : h.events("button"))
        if (e->str("event") == "press") pressed.push_back(e->str("button"));
    // Exactly one press: the tap on Shown. The later Button.Press adds none, because the call
    // before it has made the button not interactable.
    EXPECT_EQ(pressed, std::vector<std::string>{"take"});
    const auto taps = h.events("tap");
    ASSERT_EQ(taps.size(), 3u);
    EXPECT_FALSE(taps[1]->flag("shown"));
    EXPECT_EQ(taps[2]->str("under"), "UI/Cover");
    // Still false, so the refused argument "maybe" changed nothing.
    EXPECT_FALSE(h.get<Button>("UI/Shown")->interactable);
    std::vector<bool> calls;
    for (const TraceEvent* e : h.events("call")) calls.push_back(e->flag("ok"));
    // In script order: the switch to false works, the press on the disabled button fails, "maybe"
    // is no truth value, and "Nowhere" is no object.
    EXPECT_EQ(calls, (std::vector<bool>{true, false, false, false}));
    int warnings = 0;
    for (const TraceEvent* e : h.events("log")) warnings += e->str("level") == "warn";
    EXPECT_EQ(warnings, 3);

    // Mistakes of form are caught while parsing: no operation, no component before the method, no
    // method after the dot, no path. An object that does not exist is found out only when the
    // command runs, as above.
    for (const char* bad : {"call UI/Shown\n", "call UI/Shown SetInteractable\n", "call UI/Shown Button.\n", "tap\n"})
        EXPECT_FALSE(parse_script(bad, "bad.txt", script, error)) << bad;
}

// A number "call" passes must fit the method's argument; one that does not is refused, not
// converted out of range.
TEST(Runner, CallRefusesANumberThatDoesNotFitTheArgument) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "R", "components": [{"type": "Recorder"}]}]})"));
    // -3000000000 is finite and whole but lies below -2147483648, the least 32-bit int.
    for (const char* bad : {"1e300", "nan", "inf", "-3000000000"})
        EXPECT_FALSE(call_operation(h.world(), "R", "Recorder.Add", bad)) << bad;
    // The largest float is about 3.4e38, so 1e39 is refused here while 1e38 is accepted below.
    for (const char* bad : {"1e39", "nan"}) EXPECT_FALSE(call_operation(h.world(), "R", "Recorder.Weigh", bad)) << bad;
    // The refusals must come before the method is entered, so the component has counted no call.
    EXPECT_EQ(h.get<Recorder>("R")->calls, 0);
    EXPECT_TRUE(call_operation(h.world(), "R", "Recorder.Add", "2"));
    EXPECT_TRUE(call_operation(h.world(), "R", "Recorder.Weigh", "1e38"));
    EXPECT_EQ(h.get<Recorder>("R")->calls, 2);
    EXPECT_FLOAT_EQ(h.get<Recorder>("R")->weight, 1e38f);
}

// The active scene again: by its build index, or from the text it came from.
TEST(Scenes, LoadTheActiveSceneAgain) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "Room"}]})", "room"));
    h.world().destroy(*h.find("Room"));
    h.step();
    // The room must really be gone first; otherwise finding it after the reload would prove
    // nothing.
    ASSERT_EQ(h.find("Room"), nullptr);
    ASSERT_TRUE(h.world().scenes().load_active());
    h.step();
    EXPECT_NE(h.find("Room"), nullptr);
    // A scene loaded from text has no build index to go by, so the trace says "again"; EndScene,
    // which is in the build list, is reloaded by "index".
    EXPECT_EQ(h.events("sceneLoad").back()->str("by"), "again");
    ASSERT_TRUE(h.load_scene("EndScene"));
    ASSERT_TRUE(h.world().scenes().load_active());
    h.step();
    EXPECT_EQ(h.events("sceneLoad").back()->str("by"), "index");
    EXPECT_EQ(h.world().scenes().active_name(), "EndScene");
}

}  // namespace
}  // namespace ld::test
