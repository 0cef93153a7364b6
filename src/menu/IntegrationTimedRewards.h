#pragma once
#include <cstdint>

#include "platform/core/Component.h"

namespace ld {

// The game's grant for the timed rewards: one key for reward 0, nothing for any other. It hears
// the timed-reward service's claims while enabled.
class IntegrationTimedRewards : public Component {
public:
    void OnClaimPrizeTimedRewards(int32_t index);

    void on_enable() override;
    void on_disable() override;

private:
    int subscription_ = 0;
};

}  // namespace ld
