#pragma once
#include <optional>
#include <string>

#include "flow/Settings.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ld {

// A button that sets one of the player's settings when its Click() is called (bind it in the
// button's onClick): a toggle flips an on/off setting; otherwise it chooses `value` (one of the
// difficulties). Its image takes `chosenColor` while the setting is on or holds its value.
class SettingButton : public Component {
public:
    std::string setting;
    float value = 1.0f;
    bool toggle = false;
    Color chosenColor{0.55f, 0.16f, 0.12f, 0.96f};
    Color usualColor{0.16f, 0.13f, 0.12f, 0.95f};

    void Click();
    bool chosen() const;

    void start() override;
    void update() override;

private:
    std::optional<Settings::Id> id_;
};

}  // namespace ld
