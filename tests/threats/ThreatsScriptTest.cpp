#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// The threats' fixture played by its script, as `lastday --headless --scene threats` does: hidden
// in a locker while the hunter looks round, a new day seen from outside it; the corridor's trap
// worked open; the bed, the bath (the hunter giving up its chase there) and the car seat; the
// mask worn through the gas, then the gas without it ending the day.
TEST(ThreatsScript, PlaysEveryThreatOfTheFixture) {
    Harness h;
    ASSERT_TRUE(h.load_scene("threats"));
    Script script = content_script("threats.txt");
    ASSERT_FALSE(script.commands.empty());
    ScriptRunner(h.world(), script, Harness::kDefaultDt).run(20000);

    for (const TraceEvent* e : h.events("log")) ADD_FAILURE() << e->str("message");
    auto events = [&](const char* type, const char* key) {
        std::vector<std::string> out;
        for (const TraceEvent* e : h.events(type)) out.push_back(e->str(key));
        return out;
    };
    std::vector<std::string> places;
    for (const TraceEvent* e : h.events("hide"))
        if (e->str("event") == "hidden" || e->str("event") == "left" || e->str("event") == "reset")
            places.push_back(e->str("event") + " " + e->str("place"));
    EXPECT_EQ(places, (std::vector<std::string>{"hidden LockerA/LockerA", "reset LockerA/LockerA",
                                                "hidden Bed/BedGuest", "left Bed/BedGuest", "hidden Bathtub/Bath",
                                                "left Bathtub/Bath", "hidden Car/CarInsideCollider",
                                                "left Car/CarInsideCollider"}));
    std::vector<std::string> trap;
    for (const TraceEvent* e : h.events("trap"))
        if (e->str("trap") == "CorridorTrap" && (e->str("event") == "caught" || e->str("event") == "freed"))
            trap.push_back(e->str("event"));
    EXPECT_EQ(trap, (std::vector<std::string>{"caught", "freed"}));
    bool gave_up = false;
    for (const TraceEvent* e : h.events("hunter")) gave_up = gave_up || e->str("cause") == "player hidden";
    EXPECT_TRUE(gave_up);
    EXPECT_EQ(events("gasMask", "event"), (std::vector<std::string>{"taken", "dropped"}));
    EXPECT_EQ(events("death", "cause"), (std::vector<std::string>{"call", "call", "gas"}));
    for (const TraceEvent* e : h.events("death")) EXPECT_TRUE(e->flag("allowed"));
    EXPECT_EQ(events("banner", "text"), (std::vector<std::string>{"Day 2", "Day 3", "Day 4"}));
    // Masked, the first stay in the gas did no harm: the one cough came with the second.
    std::vector<std::string> gas;
    for (const TraceEvent* e : h.events("gas"))
        if (e->str("event") != "dose") gas.push_back(e->str("event"));
    EXPECT_EQ(gas, (std::vector<std::string>{"entered", "left", "entered", "cough", "warning", "collapse", "left"}));
}

}  // namespace
}  // namespace ld::test
