/*
 * Runs a reward calendar from two stored values, the count of claimed days and the local day of
 * the last claim. refusal() weighs them against the clock, and can_claim(), Claim() and the panel
 * follow its answer. A claim writes both values, raises OnClaimPrize for this world, then redraws
 * the panel; update() redraws it when the count, readiness or wait has changed.
 */
#include "platform/services/DailyRewards.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/io/Store.h"
#include "platform/services/RewardDayCell.h"
#include "platform/services/WallClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace ld {

// Shared by the whole class, so counting and raising pass world() to keep other worlds' handlers
// out.
ClaimEvent DailyRewards::OnClaimPrize;

void DailyPrize::describe(StructBuilder<DailyPrize>& s) {
    s.field("text", &DailyPrize::text, "The prize as the calendar names it (\"+3 keys\"); empty for none");
    s.field("icon", &DailyPrize::icon, "The prize's picture (\"sprites/key\"); none for none");
}

LD_COMPONENT(DailyRewards, c) {
    c.help("The daily-reward calendar: one claim per local day, each the next day of the calendar");
    c.field("days", &DailyRewards::days, "Reward days in the calendar");
    c.field("prizes", &DailyRewards::prizes, "What the panel shows for each day, day 1 first");
    c.field("cells", &DailyRewards::cells, "The panel's cell of each day, day 1 first");
    c.field("claimButton", &DailyRewards::claimButton, "The button that claims today's reward");
    c.field("claimLabel", &DailyRewards::claimLabel, "The claim button's text");
    c.field("statusText", &DailyRewards::statusText, "Says what can be claimed, or how long until the next");
    c.field("storeKey", &DailyRewards::storeKey, "Prefix of the calendar's keys in the persistent store");
    c.method("Claim", &DailyRewards::Claim);
}

int DailyRewards::claimed() const {
    const int32_t n = world().store().get_int(key("claimed"));
    if (n < 0 || n > days)
        log_warn_once("daily-claimed:" + storeKey, "store ",
                      world().store().on_disk() ? world().store().file() : std::string("(in memory)"), ": object \"", object().path(),
                      "\": field \"DailyRewards\": key \"", key("claimed"), "\" holds ", n, ", outside 0 to ", days,
                      "; read as ", std::clamp(n, 0, std::max(days, 0)));
    // With 7 days a stored 9 reads as 7, a complete calendar. The inner max keeps the upper bound
    // from falling below 0, which std::clamp does not allow.
    return std::clamp(n, 0, std::max(days, 0));
}

int32_t DailyRewards::last_day() const { return world().store().get_int(key("lastDay")); }

// Days count from 1, so 0 is free to mean that none is left.
int DailyRewards::next_day() const {
    const int n = claimed();
    return n < days ? n + 1 : 0;
}

// Returns the reason a claim is refused, as it goes into the trace, or null when one may be made.
const char* DailyRewards::refusal() const {
    if (next_day() == 0) return "complete";
    // Without an earlier claim or a stored day there is nothing to compare, so the clock is not
    // asked.
    if (claimed() == 0 || !world().store().has_key(key("lastDay"))) return nullptr;
    const int64_t today = world().service<WallClock>().local_day();
    // If the last claim was on day 100 and the clock says 99, the claim waits until day 101, so
    // setting the clock back gains nothing.
    if (today < last_day()) return "clock behind the last claim";
    if (today == last_day()) return "claimed today";
    return nullptr;
}

bool DailyRewards::can_claim() const { return refusal() == nullptr; }

int64_t DailyRewards::seconds_to_next() const {
    // -1 marks a finished calendar, apart from 0, which means ready now.
    if (next_day() == 0) return -1;
    if (can_claim()) return 0;
    // The clock is read again here, so midnight may have passed since can_claim(); the max keeps
    // the wait from going negative.
    return std::max<int64_t>(0, world().service<WallClock>().seconds_until_day(int64_t{last_day()} + 1));
}

void DailyRewards::Claim() {
    // Taken before the store changes, since next_day() moves on once the count is written. On a
    // finished calendar the refusal is traced with day 0.
    const int day = next_day();
    if (const char* why = refusal()) return trace(day, false, why);
    // A claim nobody hears would use up the day and grant nothing.
    if (OnClaimPrize.listeners(world()) == 0) {
        log_warn_once("daily-no-handler", "object \"", object().path(),
                      "\": DailyRewards: nothing handles a claim; the day is not used up");
        return trace(day, false, "no handler");
    }
    Store& store = world().store();
    {
        // The scope holds both writes and the handlers' work, so what they put in this store falls
        // within the same transaction. It closes before the trace and the redraw.
        Store::Transaction claim(store);
        store.set_int(key("claimed"), day);
        store.set_int(key("lastDay"), static_cast<int32_t>(world().service<WallClock>().local_day()));
        OnClaimPrize.raise(world(), day);
    }
    trace(day, true, nullptr);
    refresh();
}

void DailyRewards::update() {
    // The panel changes at most once a second (the wait) or when the calendar moves.
    const Shown now{claimed(), can_claim(), seconds_to_next()};
    // shown_ is empty until the first refresh, so the first update draws the panel.
    if (shown_ && now.done == shown_->done && now.ready == shown_->ready && now.wait == shown_->wait) return;
    refresh();
}

void DailyRewards::refresh() {
    const int done = claimed();
    const bool ready = can_claim();
    // Recorded here and not in update(), so the redraw made by Claim() is not repeated on the next
    // update.
    shown_ = Shown{done, ready, seconds_to_next()};
    for (size_t i = 0; i < cells.size(); ++i) {
        RewardDayCell* cell = cells[i].get();
        if (!cell) continue;
        const int day = static_cast<int>(i) + 1;
        // With 2 days done and a claim ready, cells 1 and 2 are Claimed, 3 is Ready and the rest
        // Later; while waiting, 3 is Later too.
        const auto state = day <= done                 ? RewardDayCell::State::Claimed
                           : day == done + 1 && ready ? RewardDayCell::State::Ready
                                                      : RewardDayCell::State::Later;
        // Static, so the reference below has something lasting to bind to when prizes is shorter
        // than cells.
        static const DailyPrize none;
        const DailyPrize& prize = i < prizes.size() ? prizes[i] : none;
        cell->show(day, prize.text, prize.icon, state);
    }
    if (Button* b = claimButton.get(); b && b->interactable != ready) b->set_interactable(ready);
    const int64_t wait = seconds_to_next();
    // The finished case is tested first, because ready is false then too and the label would read
    // "Claimed".
    if (Text* l = claimLabel.get()) l->set_text(wait < 0 ? "Done" : ready ? "Claim" : "Claimed");
    if (Text* s = statusText.get()) {
        if (wait < 0)
            s->set_text("Every day of the calendar is claimed");
        else if (ready)
            s->set_text("Day " + std::to_string(done + 1) + " is ready");
        else
            s->set_text("Next reward in " + WallClock::countdown(wait));
    }
}

void DailyRewards::trace(int day, bool ok, const char* reason) const {
    trace_claim(world(), "daily", "day", day, ok, reason);
}

}  // namespace ld
