/*
 * Connects a button to one setting by name. start() turns the name into an id once; Click() writes
 * through Settings, and update() reads the setting back to pick the colour, so a change made
 * elsewhere shows here too. With an unknown name the id stays empty, clicks do nothing and the
 * usual colour stays.
 */
#include "flow/SettingButton.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/SceneManager.h"
#include "platform/ui/Image.h"

namespace ld {

LD_COMPONENT(SettingButton, c) {
    c.help("A button that flips an on/off setting or chooses one value of a setting (its Click)");
    c.field("setting", &SettingButton::setting, "The setting's name (\"captions\", \"difficulty\", ...)");
    c.field("value", &SettingButton::value, "The value it chooses, when not a toggle");
    c.field("toggle", &SettingButton::toggle, "Flips the setting between on and off");
    c.field("chosenColor", &SettingButton::chosenColor, "Its image's colour while the setting is on or chosen");
    c.field("usualColor", &SettingButton::usualColor, "Its image's colour otherwise");
    c.method("Click", &SettingButton::Click);
}

void SettingButton::start() {
    id_ = Settings::find(setting);
    if (!id_)
        log_warn_once("setting-button:" + object().path(), "scene \"", world().scenes().active_name(),
                      "\": object \"", object().path(), "\": field \"SettingButton.setting\": no setting \"", setting,
                      "\"; the button sets nothing");
    update();
}

bool SettingButton::chosen() const {
    if (!id_) return false;
    const float now = world().service<Settings>().get(*id_);
    // The button's value is settled before the exact comparison because the stored one was: at
    // scale 1, a difficulty of 1.4 is held as 1 and still matches.
    return toggle ? now != 0.0f : now == Settings::settle(*id_, value);
}

void SettingButton::Click() {
    if (!id_) return;
    Settings& settings = world().service<Settings>();
    settings.set(*id_, toggle ? (settings.get(*id_) != 0.0f ? 0.0f : 1.0f) : value);
}

void SettingButton::update() {
    if (Image* image = get_component<Image>()) image->color = chosen() ? chosenColor : usualColor;
}

}  // namespace ld
