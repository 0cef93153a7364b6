/*
 * Turns a claim reported by the daily-reward service into a change in the store. Enabling the
 * component subscribes a handler and keeps the returned id; disabling hands that id back, so
 * claims reach it only in between. The handler looks the day up in a table, writes the store and
 * traces what was granted.
 */
#include "menu/IntegrationDailyRewards.h"

#include <string>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/Store.h"
#include "platform/services/DailyRewards.h"

namespace ld {

LD_COMPONENT(IntegrationDailyRewards, c) {
    c.help("Grants the daily rewards' keys and cards when the daily-reward service reports a claim");
}

void IntegrationDailyRewards::on_enable() {
    subscription_ = DailyRewards::OnClaimPrize.subscribe(*this, [this](int32_t day) { OnClaimPrizeDailyRewards(day); });
}

void IntegrationDailyRewards::on_disable() {
    DailyRewards::OnClaimPrize.unsubscribe(subscription_);
    subscription_ = 0;
}

void IntegrationDailyRewards::OnClaimPrizeDailyRewards(int32_t day) {
    Store& store = world().store();
    // What each day grants: a number of keys, or a key set to 10 (a card, or a mark).
    struct Grant {
        const char* key;
        int32_t keys;  // added; 0: the key is set to 10
    };
    static constexpr Grant kGrants[] = {{"key", 1},      {"card3", 0}, {"key", 3},       {"card9", 0},
                                        {"batgreen", 0}, {"key", 5},   {"card10", 0},    {"clownmask", 0}};
    std::string grant = "nothing";
    // Day 1 is entry 0, so day 3 reads kGrants[2] and adds 3 keys. A day outside 1 to 8 leaves the
    // store alone and is traced as "nothing".
    if (day >= 1 && day <= 8) {
        const Grant& g = kGrants[day - 1];
        if (g.keys > 0) {
            store.add_int(g.key, g.keys);
            grant = std::string(g.key) + " +" + std::to_string(g.keys);
        } else {
            // Set, not added: claiming the same card again leaves it at 10.
            store.set_int(g.key, 10);
            grant = std::string(g.key) + " = 10";
        }
    }
    Trace& t = world().trace();
    if (t.on()) t.emit("reward", {{"service", "daily"}, {"day", day}, {"grant", grant}});
}

}  // namespace ld
