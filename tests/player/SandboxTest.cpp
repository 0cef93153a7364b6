/*
 * Loads the full sandbox scene and checks it as a whole: its items match the player's item table,
 * they lie still where they were placed, and a scripted run plays through from taking the hammer
 * to the alert after its drop. The scripted test reads its results from the trace once the script
 * has ended.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "app/ScriptRunner.h"
#include "devices/Door.h"
#include "player/Obj.h"
#include "player/PlayerRay.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

TEST(Sandbox, LoadsCleanlyWithEveryItemLyingAbout) {
    Harness h;
    ASSERT_TRUE(h.load_scene("sandbox"));
    for (const LoadIssue& i : h.issues()) ADD_FAILURE() << i.to_string();
    std::set<std::string> names;
    for (const Obj* o : h.world().find_objects_of_type<Obj>()) names.insert(o->objName);
    std::set<std::string> table;
    for (const PlayerRay::Item& item : PlayerRay::items()) table.insert(item.name);
    // Comparing sets lets an item lie about more than once, but fails both for a table entry
    // missing from the scene and for a name the table does not know.
    EXPECT_EQ(names, table);
}

TEST(Sandbox, EveryItemComesToRestWhereItWasPut) {
    Harness h;
    ASSERT_TRUE(h.load_scene("sandbox"));
    // The positions are copied before the run, since the objects themselves will move.
    std::vector<std::pair<Object*, Vec3>> placed;
    for (Obj* o : h.world().find_objects_of_type<Obj>())
        placed.emplace_back(&o->object(), o->object().position());
    h.run_for(3.0);
    for (const auto& [o, at] : placed) {
        const Vec3 now = o->position();
        EXPECT_LT(glm::length(Vec2(now.x - at.x, now.z - at.z)), 0.15f) << o->name();
        EXPECT_LT(std::abs(now.y - at.y), 0.15f) << o->name();
    }
}

TEST(Sandbox, TheScriptTakesTheHammerOpensTheHallDoorAndDropsItInTheCorridor) {
    Harness h;
    ASSERT_TRUE(h.load_scene("sandbox"));
    Script script = content_script("sandbox.txt");
    ASSERT_FALSE(script.commands.empty());
    ScriptRunner runner(h.world(), std::move(script), 1.0 / 60);
    // 60 * 60 frames of 1/60 s make one minute of game time. The check on finished() tells a
    // script that ended from one that ran out of frames.
    runner.run(60 * 60);
    ASSERT_TRUE(runner.finished());

    const auto takes = h.events("take");
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0]->str("item"), "hammer");
    const auto doors = h.events("door");
    ASSERT_FALSE(doors.empty());
    EXPECT_EQ(doors.back()->str("object"), "HallDoor");
    EXPECT_TRUE(doors.back()->flag("open"));
    const auto drops = h.events("drop");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->str("item"), "hammer");
    EXPECT_TRUE(drops[0]->flag("alert"));
    const TraceValue* where = drops[0]->find("position");
    ASSERT_NE(where, nullptr);
    EXPECT_GT(std::get<Vec3>(where->value).x, 4.5f);  // beyond the hall door, in the corridor
    const auto alerts = h.events("dropAlert");
    ASSERT_EQ(alerts.size(), 1u);
    // The alert follows the drop by four seconds; the tolerance is just over one frame of 1/60 s.
    EXPECT_NEAR(alerts[0]->time - drops[0]->time, 4.0, 0.02);
    EXPECT_FALSE(alerts[0]->flag("sent"));  // no hunter in the sandbox
}

}  // namespace
}  // namespace ld::test
