#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/services/ClaimEvent.h"

namespace ld {

class Button;
class Text;

// One reward of the timed-reward list: claimable again `interval` seconds of wall-clock time after
// its last claim, with its button and the text on it.
struct TimedReward {
    static constexpr const char* kStructName = "TimedReward";
    float interval = 1800.0f;
    std::string title;  // shown on the button while it can be claimed ("+1 key")
    Ref<Button> button;
    Ref<Text> label;
    static void describe(StructBuilder<TimedReward>& s);
};

// The timed-reward service, local and offline: each reward of its list can be claimed again once
// its interval has passed on the wall clock since its last claim (the first claim at once). A
// claim raises OnClaimPrize with the reward's index, counted from 0, and is stored in one atomic
// write together with whatever its handlers grant. A clock set back never gives an extra claim:
// the wait runs from the last claim as stored. While its object is active it keeps each reward's
// button up to date: the title while it can be claimed, else the countdown, and pressable only
// when claimable. Claims are traced as "claim" {service, index, ok, reason}.
class TimedRewards : public Component {
public:
    static ClaimEvent OnClaimPrize;
    // Claim times are stored as seconds since 2020-01-01 00:00 UTC, which fits 32 bits to 2088.
    static constexpr int64_t kEpoch = 1577836800;

    std::vector<TimedReward> rewards;
    std::string storeKey = "timedRewards";

    bool can_claim(int index) const;
    // Seconds until reward `index` can be claimed (0: now); -1 for an index not in the list.
    int64_t seconds_left(int index) const;
    // A reward button's operation.
    void ClaimReward(int index);
    void refresh();

    void update() override;

private:
    std::string key(int index) const { return storeKey + "." + std::to_string(index) + ".claimedAt"; }
    void trace(int index, bool ok, const char* reason) const;
    std::vector<int64_t> shown_;  // the wait each button shows now
};

}  // namespace ld
