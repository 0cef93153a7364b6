#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "platform/io/SceneManager.h"
#include "platform/io/Store.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// The game played by its script from the first scene, as scripts/play.sh does headless: the menu
// and its rewards,
// the game scene, the pause panel, a death a day through to an ending, day 1 again, the menu.
TEST(GameScript, PlaysFromTheMenuThroughEveryDayAndBack) {
    Harness h;
    ASSERT_TRUE(h.load_scene(h.world().scenes().build_list().at(0).name));
    Script script = content_script("game.txt");
    ASSERT_FALSE(script.commands.empty());
    ScriptRunner(h.world(), script, Harness::kDefaultDt).run(20000);

    for (const TraceEvent* e : h.events("log")) ADD_FAILURE() << e->str("message");
    std::vector<std::string> scenes, banners, pauses;
    for (const TraceEvent* e : h.events("scene")) scenes.push_back(e->str("name"));
    for (const TraceEvent* e : h.events("banner")) banners.push_back(e->str("text"));
    for (const TraceEvent* e : h.events("pause")) pauses.push_back(e->str("event"));
    EXPECT_EQ(scenes, (std::vector<std::string>{"Menu", "devices", "devices", "Menu"}));
    EXPECT_EQ(banners, (std::vector<std::string>{"Day 2", "Day 3", "Day 4", "Day 5", "Day 6", "Last Day"}));
    EXPECT_EQ(h.events("ending").size(), 1u);
    EXPECT_EQ(pauses, (std::vector<std::string>{"open", "close", "open", "menu"}));
    for (const TraceEvent* e : h.events("death")) EXPECT_TRUE(e->flag("allowed"));
    EXPECT_EQ(h.events("death").size(), 7u);
    std::vector<std::string> grants;
    for (const TraceEvent* e : h.events("reward")) grants.push_back(e->str("service") + " " + e->str("grant"));
    EXPECT_EQ(grants, (std::vector<std::string>{"daily key +1", "timed key +1"}));
    EXPECT_EQ(h.world().store().get_int("key"), 4) << "two at the first start and the two rewards";
    ASSERT_FALSE(h.events("loadout").empty());
    const TraceEvent* dressed = h.events("loadout").back();
    EXPECT_EQ(dressed->str("weapon") + " " + dressed->str("clothes") + " " + dressed->str("mask"),
              "katana orangeclots bullmask");
}

}  // namespace
}  // namespace ld::test
