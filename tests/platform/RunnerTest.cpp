#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/HeadlessApp.h"
#include "platform/core/World.h"
#include "platform/io/SceneManager.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

TEST(Runner, RunsTheDemoSceneFromAScriptAndWritesATrace) {
    TempDir dir;
    const std::string script = dir.path() + "/look.txt";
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
        scene += line.find("\"type\":\"scene\"") != std::string::npos && line.find("\"name\":\"demo\"") != std::string::npos;
        script_lines += line.find("\"type\":\"script\"") != std::string::npos;
    }
    EXPECT_EQ(scene, 1);
    EXPECT_EQ(script_lines, 4);
    // A script that does not parse stops the run before it starts.
    std::ofstream(script, std::ios::trunc) << "wait 1\njump\n";
    EXPECT_EQ(run_headless(o), 2);
}

TEST(Runner, NumbersOnTheCommandLineMustBeFiniteAndFitTheirUse) {
    struct Case {
        std::vector<const char*> args;
        const char* says;  // empty: accepted
    };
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
        std::vector<char*> argv = {const_cast<char*>("lastday"), const_cast<char*>("--headless")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        AppOptions o;
        std::string error;
        const bool ok = parse_app_options(static_cast<int>(argv.size()), argv.data(), o, error);
        EXPECT_EQ(ok, !*c.says) << c.args[0] << " " << c.args[1] << ": " << error;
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
    h.step(1);
    EXPECT_EQ(scenes.active_name(), "Game");
}

}  // namespace
}  // namespace ld::test
