#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "devices/CableManager.h"
#include "devices/OpenMainKey.h"
#include "devices/PlankManager.h"
#include "devices/ValveManager.h"
#include "platform/anim/Animator.h"
#include "platform/io/SceneBuilder.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// The devices floor played by its script: every device of the house worked in turn, from the well
// to the exit's five obstacles, the crossbow, the television, the piano, the radio and the fence.
TEST(DevicesScene, TheScriptWorksEveryDeviceAndClearsTheFiveObstaclesOfTheEscape) {
    Harness h;
    ASSERT_TRUE(h.load_scene("devices"));
    for (const LoadIssue& issue : h.issues()) ADD_FAILURE() << issue.to_string();
    Script script = content_script("devices.txt");
    ASSERT_FALSE(script.commands.empty());
    ScriptRunner(h.world(), script, Harness::kDefaultDt).run(20000);

    for (const TraceEvent* e : h.events("log")) ADD_FAILURE() << e->str("message");
    EXPECT_TRUE(h.get<PlankManager>("ExitPlank")->plankBool);
    EXPECT_TRUE(h.get<OpenMainKey>("MainPadlock")->openMainKey);
    EXPECT_TRUE(h.get<CableManager>("Cables")->cable1);
    EXPECT_TRUE(h.get<CableManager>("Cables")->cable2);
    EXPECT_TRUE(h.get<ValveManager>("Valve")->valveOpen);

    std::vector<std::string> taken;
    for (const TraceEvent* e : h.events("take")) taken.push_back(e->str("item"));
    const std::vector<std::string> chain = {
        "lever",   "942key", "saw",        "vantuz",  "card",        "mainkey",  "watermelon",
        "bluekey", "wrench", "gearyellow", "gearred", "screwdriver", "gearblue", "pliers",
        "hammer",  "bowarm", "bowbody",    "bowammo", "crossbow",    "tape"};
    EXPECT_EQ(taken, chain);

    std::vector<std::string> done;
    for (const TraceEvent* e : h.events("device"))
        done.push_back(e->str("device") + " " + e->str("action"));
    for (const char* action :
         {"Well stopped", "Open942Lock unlocked", "Pumpable pumped", "BigCase unlocked",
          "Guillotine dropped", "GuillotineWaterMelonManager cut", "Lever open",
          "CaseSafe unlocked", "CarMechanic close", "GearManager open", "NailManager released",
          "Planks ripped", "CrossbowBluePrint crafted", "TvJumpscare ended", "Piano played",
          "Rus325 played"})
        EXPECT_NE(std::find(done.begin(), done.end(), action), done.end()) << action;
    EXPECT_TRUE(h.get<Animator>("GarageDoor")->get_bool("open"));
    EXPECT_EQ(h.events("noise").size(), 2u);
    EXPECT_FALSE(h.events("reset").empty()) << "the fence put the player back";
}

// The television's static and the well's winding are loops their devices start; loading the
// floor plays neither, not even for a frame.
TEST(DevicesScene, LoadingPlaysNoDeviceLoop) {
    Harness h;
    ASSERT_TRUE(h.load_scene("devices"));
    h.step(3);
    for (const TraceEvent* e : h.events("sound"))
        for (const char* loop : {"sfx/tvLoop", "sfx/wellWinding", "sfx/radioLoop"})
            EXPECT_NE(e->str("clip"), loop) << "played by " << e->str("source");
}

}  // namespace
}  // namespace ld::test
