#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/io/Store.h"
#include "platform/services/DailyRewards.h"
#include "platform/services/TimedRewards.h"
#include "platform/services/WallClock.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// Hears both services' claims, as the game's grants do: each claim adds a key in the same write.
class Grants : public Component {
public:
    std::vector<int> days, indices;
    void on_enable() override {
        d_ = DailyRewards::OnClaimPrize.subscribe(*this, [this](int32_t day) {
            days.push_back(day);
            world().store().add_int("key", 1);
        });
        t_ = TimedRewards::OnClaimPrize.subscribe(*this, [this](int32_t index) {
            indices.push_back(index);
            world().store().add_int("key", 1);
        });
    }
    void on_disable() override {
        DailyRewards::OnClaimPrize.unsubscribe(d_);
        TimedRewards::OnClaimPrize.unsubscribe(t_);
    }

private:
    int d_ = 0, t_ = 0;
};

constexpr const char* kScene = R"({"objects": [{"name": "Rewards", "components": [
  {"type": "DailyRewards", "days": 8},
  {"type": "TimedRewards", "rewards": [{"interval": 1800, "title": "+1 key"}, {"interval": 7200}]}]}]})";

struct Rewards {
    Harness h;
    DailyRewards* daily = nullptr;
    TimedRewards* timed = nullptr;
    Grants* grants = nullptr;
    explicit Rewards(HarnessOptions o = {}, bool listen = true) : h(o) {
        EXPECT_TRUE(h.load_scene_text(kScene, "rewards.json"));
        daily = h.get<DailyRewards>("Rewards");
        timed = h.get<TimedRewards>("Rewards");
        if (listen) grants = &h.find("Rewards")->add_component<Grants>();
        set("2024-05-01T10:00:00+02:00");
        h.step(1, 0.05f);
    }
    WallClock& clock() { return h.world().service<WallClock>(); }
    void set(const char* when) {
        const auto r = WallClock::parse(when);
        ASSERT_TRUE(r) << when;
        clock().set(r->utc, r->offset);
    }
    // The last claim's trace: "ok" or its reason.
    std::string last_claim() const {
        const auto e = h.events("claim");
        if (e.empty()) return "none";
        return e.back()->flag("ok") ? "ok" : e.back()->str("reason");
    }
};

TEST(WallClock, ReadsDatesZonesAndLengths) {
    const struct {
        const char* text;
        std::optional<int64_t> utc;
        int offset;
    } dates[] = {
        {"1970-01-01T00:00:00", 0, 0},
        {"2024-05-01T10:00:00Z", 1714557600, 0},
        {"2024-05-01T12:00:00+02:00", 1714557600, 7200},
        {"2024-05-01T04:30:00-0530", 1714557600, -19800},
        {"2024-02-29 23:59:59", 1709251199, 0},
        {"2023-02-29T00:00:00", std::nullopt, 0},  // no such day
        {"2024-13-01T00:00:00", std::nullopt, 0},
        {"2024-05-01T24:00:00", std::nullopt, 0},
        {"2024-05-01", std::nullopt, 0},
        {"2024-05-01T10:00:00+2", std::nullopt, 0},
        {"yesterday", std::nullopt, 0},
    };
    for (const auto& d : dates) {
        const auto r = WallClock::parse(d.text);
        ASSERT_EQ(r.has_value(), d.utc.has_value()) << d.text;
        if (!r) continue;
        EXPECT_EQ(r->utc, *d.utc) << d.text;
        EXPECT_EQ(r->offset, d.offset) << d.text;
    }
    const struct {
        const char* text;
        std::optional<double> seconds;
    } lengths[] = {{"90", 90}, {"90s", 90}, {"30m", 1800}, {"2h", 7200}, {"1d", 86400}, {"-1d", -86400},
                   {"1.5h", 5400}, {"", std::nullopt}, {"m", std::nullopt}, {"3x", std::nullopt}};
    for (const auto& l : lengths) {
        const auto s = WallClock::parse_duration(l.text);
        ASSERT_EQ(s.has_value(), l.seconds.has_value()) << l.text;
        if (s) {
            EXPECT_DOUBLE_EQ(*s, *l.seconds) << l.text;
        }
    }
    EXPECT_EQ(WallClock::countdown(0), "0:00");
    EXPECT_EQ(WallClock::countdown(1799), "29:59");
    EXPECT_EQ(WallClock::countdown(3600), "1:00:00");
    EXPECT_EQ(WallClock::countdown(-5), "0:00");
}

// A set clock runs on with the world's real clock, and its day is the local one.
TEST(WallClock, ASetClockRunsOnAndKeepsItsZone) {
    Rewards r;
    r.set("2024-05-01T23:59:58-05:00");
    const int64_t day = r.clock().local_day();
    r.h.step(20, 0.05f);  // 1 s
    EXPECT_EQ(r.clock().local_day(), day);
    EXPECT_EQ(r.clock().local_text(), "2024-05-01T23:59:59-05:00");
    r.h.step(20, 0.05f);
    EXPECT_EQ(r.clock().local_day(), day + 1);
    r.clock().advance(-86400);
    EXPECT_EQ(r.clock().local_text(), "2024-05-01T00:00:00-05:00");
}

// One claim per local day, each the next day of the calendar: a missed day waits, a clock set back
// gives nothing, and the calendar ends with its last day.
TEST(DailyRewards, OneClaimPerLocalDayThroughTheCalendar) {
    Rewards r;
    const struct {
        const char* set;     // the clock is set here first (nullptr: left as it is)
        double advance;      // then moved on by this much
        const char* expect;  // the claim's outcome
        int day;             // the calendar's next day after it
    } steps[] = {
        {nullptr, 0, "ok", 2},
        {nullptr, 0, "claimed today", 2},
        {"2024-05-01T23:59:59+02:00", 0, "claimed today", 2},
        {nullptr, 1, "ok", 3},                                 // midnight, local time
        {nullptr, 3 * 86400, "ok", 4},                         // two days missed: the calendar waits
        {nullptr, 0, "claimed today", 4},
        {"2024-05-02T12:00:00+02:00", 0, "clock behind the last claim", 4},
        {"2024-05-05T08:00:00+02:00", 0, "claimed today", 4},  // back on the day of the last claim
        // In another zone the local day is what counts: 23:30 on the 6th at UTC-5 is the 7th in UTC.
        {"2024-05-06T23:30:00-05:00", 0, "ok", 5},
        {"2024-05-07T00:10:00-05:00", 0, "ok", 6},
        {nullptr, 86400, "ok", 7},
        {nullptr, 86400, "ok", 8},
        {nullptr, 86400, "ok", 0},
        {nullptr, 86400, "complete", 0},
    };
    for (const auto& s : steps) {
        if (s.set) r.set(s.set);
        if (s.advance != 0) r.clock().advance(s.advance);
        const std::string when = r.clock().local_text();
        r.daily->Claim();
        EXPECT_EQ(r.last_claim(), s.expect) << when;
        EXPECT_EQ(r.daily->next_day(), s.day) << when;
    }
    EXPECT_EQ(r.grants->days, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r.h.world().store().get_int("key"), 8);
    EXPECT_EQ(r.daily->seconds_to_next(), -1);
}

TEST(DailyRewards, TheWaitRunsToTheNextLocalMidnight) {
    Rewards r;
    EXPECT_TRUE(r.daily->can_claim());
    EXPECT_EQ(r.daily->seconds_to_next(), 0);
    r.set("2024-05-01T23:00:00+02:00");
    r.daily->Claim();
    EXPECT_EQ(r.daily->seconds_to_next(), 3600);
    r.set("2024-04-30T23:00:00+02:00");  // set back a day: the wait is to the day after the claim
    EXPECT_EQ(r.daily->seconds_to_next(), 25 * 3600);
}

// Reward 0 comes back after 30 minutes, reward 1 after its own 2 hours; a clock set back makes
// the wait longer, never shorter.
TEST(TimedRewards, EachRewardComesBackAfterItsInterval) {
    Rewards r;
    r.timed->ClaimReward(0);
    EXPECT_EQ(r.last_claim(), "ok");
    r.timed->ClaimReward(1);
    EXPECT_EQ(r.last_claim(), "ok");
    r.clock().advance(1799);
    EXPECT_EQ(r.timed->seconds_left(0), 1);
    r.timed->ClaimReward(0);
    EXPECT_EQ(r.last_claim(), "not yet");
    r.clock().advance(1);
    EXPECT_TRUE(r.timed->can_claim(0));
    EXPECT_FALSE(r.timed->can_claim(1));
    r.timed->ClaimReward(0);
    EXPECT_EQ(r.last_claim(), "ok");
    r.clock().advance(-600);
    EXPECT_EQ(r.timed->seconds_left(0), 2400);
    r.timed->ClaimReward(0);
    EXPECT_EQ(r.last_claim(), "not yet");
    r.timed->ClaimReward(5);
    EXPECT_EQ(r.last_claim(), "no such reward");
    EXPECT_EQ(r.timed->seconds_left(5), -1);
    EXPECT_EQ(r.grants->indices, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(r.h.world().store().get_int("key"), 3);
}

// With nothing to grant it, a claim would use the day up for nothing: it is refused instead.
TEST(DailyRewards, AClaimNobodyHearsIsNotUsedUp) {
    Rewards r({}, false);
    r.daily->Claim();
    EXPECT_EQ(r.last_claim(), "no handler");
    r.timed->ClaimReward(0);
    EXPECT_EQ(r.last_claim(), "no handler");
    EXPECT_EQ(r.daily->next_day(), 1);
    EXPECT_TRUE(r.timed->can_claim(0));
    // A listener destroyed with its object no longer counts.
    Object& other = r.h.world().create_object("Other");
    other.add_component<Grants>();
    r.h.step(1, 0.05f);
    r.h.world().destroy(other);
    r.h.step(1, 0.05f);
    r.daily->Claim();
    EXPECT_EQ(r.last_claim(), "no handler");
}

// The claim and what it grants are written together: one write, and a kill at any point of it
// leaves the store with both or with neither, and everything stored before intact.
TEST(DailyRewards, AClaimAndItsGrantAreOneWrite) {
    {
        Rewards r;
        r.h.clear_events();
        r.daily->Claim();
        const auto writes = r.h.events("store");
        ASSERT_EQ(writes.size(), 3u);
        for (const TraceEvent* e : writes) EXPECT_EQ(e->num("batch"), 3) << e->str("key");
    }
    for (auto stage : {Store::WriteStage::HalfWritten, Store::WriteStage::Synced, Store::WriteStage::BackupLinked,
                       Store::WriteStage::Replaced}) {
        TempDir dir;
        {
            Store s(dir.path());
            s.set_int("key", 2);
            s.set_int("card1", 7);
        }
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            HarnessOptions o;
            o.store_dir = dir.path();
            o.record_trace = false;
            Rewards r(o);
            Store::set_fault_hook([stage](Store::WriteStage s) {
                if (s == stage) _exit(0);
            });
            r.daily->Claim();
            _exit(1);  // the write never reached the stage
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        Store after(dir.path());
        const bool claimed = stage == Store::WriteStage::Replaced;
        EXPECT_EQ(after.get_int("dailyRewards.claimed"), claimed ? 1 : 0) << static_cast<int>(stage);
        EXPECT_EQ(after.get_int("key"), claimed ? 3 : 2) << static_cast<int>(stage);
        EXPECT_EQ(after.get_int("card1"), 7);
    }
}

// A calendar count the game never writes (a damaged or edited store) is read inside the
// calendar and named once.
TEST(DailyRewards, AStoredCountOutsideTheCalendarIsNamed) {
    Rewards r;
    r.h.world().store().set_int("dailyRewards.claimed", 40);
    r.h.clear_events();
    EXPECT_EQ(r.daily->next_day(), 0);
    r.daily->Claim();
    EXPECT_EQ(r.last_claim(), "complete");
    int named = 0;
    for (const TraceEvent* e : r.h.events("log"))
        named += e->str("message").find("object \"Rewards\": field \"DailyRewards\": key \"dailyRewards.claimed\" holds 40") !=
                 std::string::npos;
    EXPECT_EQ(named, 1);
}

}  // namespace
}  // namespace ld::test
