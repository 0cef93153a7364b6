#pragma once
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

namespace ld {

class Image;
class Text;

// One day of the daily-reward calendar as its panel shows it: the day's number, its prize (a
// picture and a line), and whether it was claimed, can be claimed now or comes later.
class RewardDayCell : public Component {
public:
    enum class State { Later, Ready, Claimed };

    Ref<Image> frame;    // coloured by the state
    Ref<Text> title;     // "Day 3"
    Ref<Text> prize;     // "+3 keys"
    Ref<Image> icon;     // the prize's picture, hidden when it has none
    Ref<Object> mark;    // shown once the day is claimed
    Color laterColor{0.16f, 0.13f, 0.12f, 0.92f};
    Color readyColor{0.55f, 0.4f, 0.12f, 0.96f};
    Color claimedColor{0.1f, 0.09f, 0.08f, 0.7f};

    void show(int day, const std::string& prize_text, const Asset<Sprite>& prize_icon, State state);
    State state() const noexcept { return state_; }

private:
    State state_ = State::Later;
};

}  // namespace ld
