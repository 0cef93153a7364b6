/*
 * Lets each reward be claimed again once its interval has passed on the wall clock. seconds_left()
 * works the wait out from the stored claim time, and claiming, the buttons and the labels all go
 * by that one result. ClaimReward() stores the new time and raises the event in one transaction,
 * while update() redraws the buttons when a wait differs from the one shown.
 */
#include "platform/services/TimedRewards.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/io/Store.h"
#include "platform/services/WallClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace ld {

ClaimEvent TimedRewards::OnClaimPrize;

void TimedReward::describe(StructBuilder<TimedReward>& s) {
    s.field("interval", &TimedReward::interval, "Seconds of wall-clock time between two claims");
    s.field("title", &TimedReward::title, "The button's text while it can be claimed");
    s.field("button", &TimedReward::button, "The button that claims it");
    s.field("label", &TimedReward::label, "The button's text: the title, or the time left");
}

LD_COMPONENT(TimedRewards, c) {
    c.help("The timed rewards: each can be claimed again once its interval has passed since its last claim");
    c.field("rewards", &TimedRewards::rewards, "The rewards, index 0 first");
    c.field("storeKey", &TimedRewards::storeKey, "Prefix of the rewards' keys in the persistent store");
    c.method("ClaimReward", &TimedRewards::ClaimReward);
}

int64_t TimedRewards::seconds_left(int index) const {
    if (index < 0 || index >= static_cast<int>(rewards.size())) return -1;
    const Store& store = world().store();
    // No stored time means the reward was never claimed, so it is due at once.
    if (!store.has_key(key(index))) return 0;
    const int64_t last = kEpoch + store.get_int(key(index));
    // A part of a second is rounded up, so an interval of 1.5 waits 2 seconds; a negative interval
    // counts as 0.
    const int64_t interval = static_cast<int64_t>(std::ceil(std::max(0.0f, rewards[static_cast<size_t>(index)].interval)));
    // Claimed at 1000 with an interval of 1800, a reward has 1200 seconds left at 1600. If the
    // clock is set back to 400, the wait grows to 2400.
    return std::max<int64_t>(0, last + interval - world().service<WallClock>().now());
}

// Must test for exactly 0, as -1 stands for an index outside the list.
bool TimedRewards::can_claim(int index) const { return seconds_left(index) == 0; }

void TimedRewards::ClaimReward(int index) {
    if (index < 0 || index >= static_cast<int>(rewards.size())) return trace(index, false, "no such reward");
    if (!can_claim(index)) return trace(index, false, "not yet");
    // Checked before anything is stored, so a claim that nobody would answer does not start the
    // wait.
    if (OnClaimPrize.listeners(world()) == 0) {
        log_warn_once("timed-no-handler", "object \"", object().path(),
                      "\": TimedRewards: nothing handles a claim; the reward is not used up");
        return trace(index, false, "no handler");
    }
    const int64_t since = world().service<WallClock>().now() - kEpoch;
    // The store takes 32 bits; a time outside that range stays at the nearest end instead of
    // wrapping round.
    const auto stored = static_cast<int32_t>(std::clamp<int64_t>(since, std::numeric_limits<int32_t>::min(),
                                                                  std::numeric_limits<int32_t>::max()));
    Store& store = world().store();
    {
        // The inner block ends the transaction before the trace and the refresh, and keeps the
        // claim time and the handlers' grants together.
        Store::Transaction claim(store);
        store.set_int(key(index), stored);
        OnClaimPrize.raise(world(), index);
    }
    trace(index, true, nullptr);
    refresh();
}

void TimedRewards::update() {
    // The buttons change at most once a second, as the waits count down.
    bool same = shown_.size() == rewards.size();
    // The size is compared first, so shown_[i] is not read past its end after the list has grown.
    for (size_t i = 0; same && i < rewards.size(); ++i) same = shown_[i] == seconds_left(static_cast<int>(i));
    if (!same) refresh();
}

void TimedRewards::refresh() {
    shown_.clear();
    for (size_t i = 0; i < rewards.size(); ++i) {
        const TimedReward& r = rewards[i];
        const int64_t left = seconds_left(static_cast<int>(i));
        // Recorded for each reward, even one with no button or label, so that the sizes match in
        // update().
        shown_.push_back(left);
        if (Button* b = r.button.get(); b && b->interactable != (left == 0)) b->set_interactable(left == 0);
        if (Text* t = r.label.get()) t->set_text(left == 0 ? r.title : WallClock::countdown(left));
    }
}

void TimedRewards::trace(int index, bool ok, const char* reason) const {
    trace_claim(world(), "timed", "index", index, ok, reason);
}

}  // namespace ld
