#pragma once
#include <optional>
#include <string>

#include "flow/Settings.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Slider;

// Ties the slider on its object to one of the player's settings: the slider shows the setting, and
// moving it changes the setting at once and keeps it once the finger lifts.
class SettingSlider : public Component {
public:
    std::string setting;  // a setting's name: "brightness", "lookSpeed", "fieldOfView", ...

    void start() override;
    void update() override;

private:
    std::optional<Settings::Id> id_;
    Ref<Slider> slider_;
    float last_ = 0.0f;
    bool kept_ = true;
};

}  // namespace ld
