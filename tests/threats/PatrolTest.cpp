/*
 * Checks the hunter's patrol, the start of a new day, the laying of traps and the content rules
 * for badly filled scenes. In the walking tests the player is hidden, so that no sighting breaks
 * the patrol. Init starts a day: it puts the hunter back at its start point and must drop what was
 * still pending. Most results come from the recorded events, which is why one test clears them
 * before the part it wants to judge. SetTrap is a random draw, so it is called many times where a
 * trap is needed.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

#include "HunterScene.h"
#include "platform/io/ContentRules.h"
#include "platform/nav/NavMeshAgent.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

TEST(HunterPatrol, WalksEveryRoomThroughTheDoorsAndUpAndDownTheStairsNeverTheSamePointTwice) {
    HunterScene s;
    s.step();
    s.ray->hide = true;  // it patrols undisturbed
    // 99 lies above any height in the scene and is only lowered once the hunter has been up, so
    // the check for coming down fails if it never climbed.
    float highest = 0.0f, lowest_after_landing = 99.0f;
    bool was_up = false;
    // Frames of 1/30 s keep the 200 s down to about 6000 steps.
    while (s.now() < 200.0) {
        s.step(1, 1.0f / 30);
        const float y = s.body->position().y;
        highest = std::max(highest, y);
        // The landing is 2 m up; 1.9 m counts as having reached it.
        if (y > 1.9f) was_up = true;
        if (was_up) lowest_after_landing = std::min(lowest_after_landing, y);
    }
    // The first destination is taken whatever its cause, the later ones only as "next patrol
    // point". Were the first to carry that cause too, it would be listed twice and fail the
    // neighbour check.
    std::vector<int> visits{static_cast<int>(s.events("hunterDestination").front()->num("patrol"))};
    for (const TraceEvent* e : s.events("hunterDestination"))
        if (e->str("cause") == "next patrol point") visits.push_back(static_cast<int>(e->num("patrol")));
    ASSERT_GE(visits.size(), 8u);
    // Only neighbours are compared; a point may come up again after another one.
    for (size_t i = 1; i < visits.size(); ++i) EXPECT_NE(visits[i], visits[i - 1]) << "visit " << i;
    std::set<int> rooms(visits.begin(), visits.end());
    EXPECT_EQ(rooms.size(), 5u);
    int reached = 0;
    for (const TraceEvent* e : s.events("hunterSpeed")) reached += e->str("cause") == "patrol point reached";
    // The hunter may still be on its way to the last point when the time is up, hence one less.
    EXPECT_GE(reached, static_cast<int>(visits.size()) - 1) << "each point on the way is reached";
    EXPECT_GT(highest, 1.95f) << "up the stairs to the landing";
    EXPECT_LT(lowest_after_landing, 0.05f) << "and down again";
    EXPECT_GE(s.events("doorOpener").size(), 3u);
}

TEST(HunterPatrol, OnePointIsKeptAndNonePatrolsNothingWithoutHangingOrFailing) {
    for (const size_t keep : {size_t{1}, size_t{0}}) {
        SCOPED_TRACE(keep);
        // resize keeps the front of the list, so with one point left it is the Hall point looked
        // up below.
        HunterScene s(1, [&](HunterScene& hs) { hs.hunter->patrolsPoint.resize(keep); });
        s.ray->hide = true;
        const Vec3 start = s.body->position();
        s.run_for(40.0, 1.0f / 30);
        if (keep == 1) {
            const Vec3 point = s.h.find("PatrolPoints/Hall")->position();
            EXPECT_LT(glm::distance(s.body->position(), point), 0.6f) << "it stays at its one point";
        } else {
            EXPECT_LT(glm::distance(s.body->position(), start), 0.01f);
        }
        EXPECT_EQ(s.hunter->speed, Morvek::STOP_SPEED);
        // With one point there is no other to change to, and with none there is nothing to draw.
        // Init has to return all the same.
        s.hunter->Init();  // a new day draws from the same short list
        s.run_for(1.0);
        EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Idle);
    }
}

// The scene holds one patrol point, an empty list of footsteps and an empty list of spots. It must
// still load, because these gaps are for the content rules to report, not the loader.
TEST(HunterPatrol, TheValidatorNamesAHunterWithTooFewPointsNoStepsAndASpawnerWithNoSpots) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "P", "position": [0, 0, 0]},
      {"name": "Hunter", "template": "hunter", "components": [
         {"type": "Morvek", "patrolsPoint": ["P"], "startPos": "P", "player": "P"},
         {"type": "MorvekFootsteps", "morvekFootsteps": []}]},
      {"name": "Shuffle", "components": [{"type": "Spawners", "spawnPos": [], "spawnObj": "P"}]}
    ]})", "bad_hunter.json"));
    std::vector<LoadIssue> problems;
    RuleContext ctx(h.world(), "bad_hunter.json", problems);
    // Every registered rule runs over the world and adds its findings to problems through the
    // context.
    for (const ContentRuleEntry& r : content_rules()) r.rule(ctx);
    std::vector<std::string> fields;
    // Object and field are joined, as in "Hunter Morvek.patrolsPoint", so one search checks both.
    // Further problems do not fail the test.
    for (const LoadIssue& p : problems) fields.push_back(p.object + " " + p.field);
    EXPECT_NE(std::find(fields.begin(), fields.end(), "Hunter Morvek.patrolsPoint"), fields.end());
    EXPECT_NE(std::find(fields.begin(), fields.end(), "Hunter MorvekFootsteps.morvekFootsteps"), fields.end());
    EXPECT_NE(std::find(fields.begin(), fields.end(), "Shuffle Spawners.spawnPos"), fields.end());
}

TEST(HunterDay, ANewDayStartsItAtItsStartPointWalkingWithoutAPauseOrATrapThere) {
    HunterScene s;
    s.step();
    s.ray->hide = true;
    s.run_for(5.0);
    // With a template to lay, the lack of trap events below cannot come from a missing one.
    s.hunter->trap = s.h.add_template("test_trap", R"({"name": "Trap"})");
    // The first 5 s may have left events of the same types, and only the new day is judged.
    s.h.clear_events();
    s.hunter->Init();
    // No frame has passed since Init, so Init itself must have moved the hunter.
    EXPECT_LT(glm::distance(s.body->position(), s.h.find("HunterStart")->position()), 0.05f);
    s.run_for(1.0);
    EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Idle);
    EXPECT_NE(s.hunter->speed, Morvek::STOP_SPEED);
    EXPECT_GT(glm::distance(s.body->position(), s.h.find("HunterStart")->position()), 0.5f) << "on its way";
    for (const TraceEvent* e : s.events("hunterSpeed")) EXPECT_NE(e->str("cause"), "patrol point reached");
    EXPECT_TRUE(s.events("hunterTrap").empty());
}

TEST(HunterDay, ANewDayEndsTheTauntAndThePendingTrapOfTheOldOne) {
    HunterScene s;
    s.hunter->trap = s.h.add_template("test_trap", R"({"name": "Trap"})");
    s.place_hunter({kLineX, 0, -6.6f}, 0, MorvekEnum::Idle);
    s.place_player({kLineX, 0, -1.0f});
    ASSERT_TRUE(s.run_until([&] { return !s.events("hunterTaunt").empty(); }, 0.2));
    // A trap draw is left pending half a second ahead, next to the running taunt. The 4 s after
    // Init outlast both, so either would show if it had survived.
    s.hunter->invoke(&Morvek::SetTrap, 0.5);
    s.ray->hide = true;
    s.hunter->Init();
    s.run_for(4.0);
    EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Idle) << "no chase from yesterday's taunt";
    EXPECT_TRUE(s.events("hunterTrap").empty());
}

}  // namespace
}  // namespace ld::test

namespace ld::test {
namespace {

TEST(HunterTraps, ATrapIsLaidOnTheFloorUnderTheHunterAndNeverOnAnother) {
    HunterScene s;
    s.hunter->trap = s.h.add_template("test_trap", R"({"name": "Trap"})");
    s.step();
    s.ray->hide = true;
    // One place is on the landing 2 m up and one on the ground floor, so a trap put at a fixed
    // height would fail.
    for (const Vec3 feet : {Vec3(-4.0f, 2.0f, 10.0f), Vec3(kLineX, 0, -2.0f)}) {
        SCOPED_TRACE(feet.y);
        s.place_hunter(feet, 0);
        s.step(2);
        const size_t before = s.hunter->laid_traps().size();
        // All 20 draws failing has a chance of 0.4 to the 20th, about 1 in 90 million. The later
        // draws find a trap already there and must be refused.
        for (int i = 0; i < 20; ++i) s.hunter->SetTrap();  // each draw lays one with a chance of 60 %
        ASSERT_EQ(s.hunter->laid_traps().size(), before + 1) << "one trap in one place";
        const Object* trap = s.hunter->laid_traps().back().get();
        EXPECT_NEAR(trap->position().y, feet.y, 0.02f) << "on the floor, not in the hunter's body";
        // Height is checked above, so both points are flattened to compare the place on the floor
        // alone.
        EXPECT_LT(glm::distance(Vec3(trap->position().x, 0, trap->position().z), Vec3(feet.x, 0, feet.z)), 0.05f);
        int near = 0;
        for (const TraceEvent* e : s.events("hunterTrap")) near += e->str("reason") == "trap near";
        EXPECT_GT(near, 0);
    }
    // A step away from the last one it may lay the next.
    s.place_hunter({kLineX, 0, -0.8f}, 0);
    // The hunter now stands 1.2 m from the trap laid at z -2.
    s.step(2);
    for (int i = 0; i < 20; ++i) s.hunter->SetTrap();
    // Two from the loop and one from here.
    EXPECT_EQ(s.hunter->laid_traps().size(), 3u);
}

}  // namespace
}  // namespace ld::test
