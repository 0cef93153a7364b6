#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/render/Texture.h"
#include "platform/services/ClaimEvent.h"

namespace ld {

class Button;
class RewardDayCell;
class Text;

// What the calendar shows for one reward day. The game grants the prize when it hears the claim;
// this is only its picture and its line (empty for a day that gives nothing worth showing).
struct DailyPrize {
    static constexpr const char* kStructName = "DailyPrize";
    std::string text;
    Asset<Sprite> icon;
    static void describe(StructBuilder<DailyPrize>& s);
};

// The daily-reward service, local and offline: a calendar of reward days, one claim per local
// calendar day. Each claim moves the calendar on by one day (a missed day is not lost, the
// calendar waits) and raises OnClaimPrize with the day claimed, counted from 1; once the last day
// is claimed the calendar is complete. Its state sits in the persistent store beside the game's
// keys, and a claim is stored in one atomic write together with whatever its handlers grant.
// A clock set back never gives an extra claim: the next claim waits for a day after the last one.
// While its object is active it keeps its panel up to date: the days, the claim button and the
// wait for the next day. Claims are traced as "claim" {service, day, ok, reason}.
class DailyRewards : public Component {
public:
    static ClaimEvent OnClaimPrize;

    int days = 8;
    std::vector<DailyPrize> prizes;  // day 1 first
    std::vector<Ref<RewardDayCell>> cells;
    Ref<Button> claimButton;
    Ref<Text> claimLabel;
    Ref<Text> statusText;
    std::string storeKey = "dailyRewards";

    // Days claimed so far (0 to days).
    int claimed() const;
    // The day the next claim gives, or 0 once the calendar is complete.
    int next_day() const;
    bool can_claim() const;
    // Seconds until the next claim can be made: 0 when it can be now, -1 when the calendar is
    // complete.
    int64_t seconds_to_next() const;
    // The claim button's operation; does nothing (traced with its reason) when no claim is due.
    void Claim();
    // Refreshes the panel now.
    void refresh();

    void update() override;

private:
    std::string key(const char* what) const { return storeKey + "." + what; }
    const char* refusal() const;
    int32_t last_day() const;
    void trace(int day, bool ok, const char* reason) const;
    struct Shown {
        int done;
        bool ready;
        int64_t wait;
    };
    std::optional<Shown> shown_;  // what the panel shows now
};

}  // namespace ld
