#pragma once
#include <optional>
#include <string>
#include <vector>

#include "flow/Settings.h"
#include "platform/core/Component.h"

namespace ld {

// Shows one of the player's settings in the text on its object: `texts` by value ("Off", "On";
// a name for each difficulty), or else the value × `multiply` with `decimals` decimals, in place
// of "{}" in `format` ("{}°", "{} %").
class SettingText : public Component {
public:
    std::string setting;
    std::vector<std::string> texts;
    std::string format = "{}";
    float multiply = 1.0f;
    int decimals = 0;

    std::string shown() const;

    void start() override;
    void update() override;

private:
    std::optional<Settings::Id> id_;
};

}  // namespace ld
