/*
 * Turns a setting's value into text and puts it in the Text on the same object. start() looks the
 * name up once, and update() builds the text afresh through shown(), so the display follows
 * changes from any widget. An unknown name gives an empty text.
 */
#include "flow/SettingText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/SceneManager.h"
#include "platform/ui/Text.h"

namespace ld {

LD_COMPONENT(SettingText, c) {
    c.help("Shows one of the player's settings in the text on its object");
    c.field("setting", &SettingText::setting, "The setting's name");
    c.field("texts", &SettingText::texts, "A text for each value 0, 1, 2, ... (else the number is shown)");
    c.field("format", &SettingText::format, "The number's text, {} standing for the number");
    c.field("multiply", &SettingText::multiply, "The number shown is the value times this (100: a percentage)");
    c.field("decimals", &SettingText::decimals, "Decimals of the number shown");
}

void SettingText::start() {
    id_ = Settings::find(setting);
    if (!id_)
        log_warn_once("setting-text:" + object().path(), "scene \"", world().scenes().active_name(), "\": object \"",
                      object().path(), "\": field \"SettingText.setting\": no setting \"", setting,
                      "\"; the text shows nothing of it");
    update();
}

std::string SettingText::shown() const {
    if (!id_) return {};
    const float v = world().service<Settings>().get(*id_);
    const long index = std::lround(v);
    // Values beyond the list use its nearest end: with two texts, a value of 2 shows the second.
    if (!texts.empty()) return texts[static_cast<size_t>(std::clamp<long>(index, 0, static_cast<long>(texts.size()) - 1))];
    char number[32];
    // A volume of 0.35 times 100 with no decimals gives "35", and the format "{} %" makes it "35
    // %".
    std::snprintf(number, sizeof number, "%.*f", std::clamp(decimals, 0, 4), static_cast<double>(v * multiply));
    std::string out = format;
    const size_t at = out.find("{}");
    // A format without "{}" gets the number at its end; only the first "{}" is replaced.
    if (at == std::string::npos) return out + number;
    return out.replace(at, 2, number);
}

void SettingText::update() {
    Text* text = get_component<Text>();
    if (!text) return;
    std::string s = shown();
    // Assigned only when different, so an unchanged setting leaves the Text untouched.
    if (text->text != s) text->text = std::move(s);
}

}  // namespace ld
