/*
 * Keeps a slider and a setting in step in both directions. start() copies the setting into the
 * slider; update() then compares the slider with last_ to tell a move by the player from a change
 * made elsewhere. kept_ is false while an applied value still waits to be written.
 */
#include "flow/SettingSlider.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/SceneManager.h"
#include "platform/ui/Slider.h"

namespace ld {

LD_COMPONENT(SettingSlider, c) {
    c.help("Ties the slider on its object to one of the player's settings");
    c.field("setting", &SettingSlider::setting, "The setting's name (\"brightness\", \"fieldOfView\", ...)");
}

void SettingSlider::start() {
    id_ = Settings::find(setting);
    slider_ = Ref<Slider>(get_component<Slider>());
    if (!id_ || !slider_) {
        log_warn_once("setting-slider:" + object().path(), "scene \"", world().scenes().active_name(), "\": object \"",
                      object().path(), "\": field \"SettingSlider.setting\": ",
                      !id_ ? "no setting \"" + setting + "\"" : std::string("no Slider on the object"),
                      "; the slider sets nothing");
        // Clearing the id stops update() at its first check, even when only the Slider was
        // missing.
        id_.reset();
        return;
    }
    slider_->value = world().service<Settings>().get(*id_);
    last_ = slider_->value;
}

void SettingSlider::update() {
    Slider* slider = slider_.get();
    if (!id_ || !slider) return;
    Settings& settings = world().service<Settings>();
    const float v = slider->constrained(slider->value);
    if (v != last_) {
        // Applied while the finger moves; written to the store once it lifts.
        settings.set(*id_, v, !slider->dragging());
        last_ = v;
        kept_ = !slider->dragging();
    } else if (!kept_ && !slider->dragging()) {
        // The finger lifted without a further move, so the value is already applied and only the
        // write is due.
        settings.keep(*id_);
        kept_ = true;
    } else if (kept_ && Settings::settle(*id_, v) != settings.get(*id_)) {
        // The check above settles v first, so a brightness of 1.004 counts as 1.00 and the handle
        // is not pulled back.
        slider->value = settings.get(*id_);  // changed elsewhere: another slider, a reset
        last_ = slider->constrained(slider->value);
    }
}

}  // namespace ld
