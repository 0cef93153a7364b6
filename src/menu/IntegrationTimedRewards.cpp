/*
 * Adds a key to the store when the timed-reward service reports a claim of reward 0, listening
 * from on_enable until on_disable returns the subscription id.
 */
#include "menu/IntegrationTimedRewards.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/Store.h"
#include "platform/services/TimedRewards.h"

namespace ld {

LD_COMPONENT(IntegrationTimedRewards, c) {
    c.help("Grants the timed reward's key when the timed-reward service reports a claim");
}

void IntegrationTimedRewards::on_enable() {
    subscription_ =
        TimedRewards::OnClaimPrize.subscribe(*this, [this](int32_t index) { OnClaimPrizeTimedRewards(index); });
}

void IntegrationTimedRewards::on_disable() {
    TimedRewards::OnClaimPrize.unsubscribe(subscription_);
    subscription_ = 0;
}

void IntegrationTimedRewards::OnClaimPrizeTimedRewards(int32_t index) {
    // Any other index leaves the store as it is, yet the claim is still traced, with the grant
    // "nothing".
    if (index == 0) world().store().add_int("key", 1);
    Trace& t = world().trace();
    if (t.on()) t.emit("reward", {{"service", "timed"}, {"index", index}, {"grant", index == 0 ? "key +1" : "nothing"}});
}

}  // namespace ld
