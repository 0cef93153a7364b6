#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class DailyRewards;
class TimedRewards;

// A badge that tells the player a reward is waiting: shown while the daily calendar or any timed
// reward can be claimed.
class RewardBadge : public Component {
public:
    Ref<Object> badge;
    Ref<DailyRewards> daily;
    Ref<TimedRewards> timed;

    void update() override;
};

}  // namespace ld
