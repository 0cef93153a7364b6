/*
 * Polls the daily calendar and the timed rewards on each update and switches the badge on while at
 * least one claim is due. A service that is not set counts as nothing due.
 */
#include "platform/services/RewardBadge.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/services/DailyRewards.h"
#include "platform/services/TimedRewards.h"

namespace ld {

LD_COMPONENT(RewardBadge, c) {
    c.help("Shows a badge while a daily or timed reward can be claimed");
    c.field("badge", &RewardBadge::badge, "The badge's object");
    c.field("daily", &RewardBadge::daily, "The daily-reward calendar");
    c.field("timed", &RewardBadge::timed, "The timed rewards");
}

void RewardBadge::update() {
    Object* b = badge.get();
    if (!b) return;
    bool due = false;
    if (const DailyRewards* d = daily.get()) due = d->can_claim();
    // The timed rewards are asked only when the calendar has nothing, and the loop stops at the
    // first one due.
    if (const TimedRewards* t = timed.get(); t && !due)
        for (size_t i = 0; i < t->rewards.size() && !due; ++i) due = t->can_claim(static_cast<int>(i));
    if (b->active_self() != due) b->set_active(due);
}

}  // namespace ld
