#pragma once
#include <cstdint>

#include "platform/core/Component.h"

namespace ld {

// The game's grants for the daily rewards: keys on days 1, 3 and 6, cards 3, 9 and 10 on days 2,
// 4 and 7, and the marks of days 5 and 8. It hears the daily-reward service's claims while enabled.
class IntegrationDailyRewards : public Component {
public:
    void OnClaimPrizeDailyRewards(int32_t day);

    void on_enable() override;
    void on_disable() override;

private:
    int subscription_ = 0;
};

}  // namespace ld
