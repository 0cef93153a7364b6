/*
 * Takes the exit valve through two steps, freeing it with the wrench and then turning it, while
 * the player looks at it. locked and valveOpen hold the progress, and each changes once after
 * start. update handles the turn before the wrench, so one frame cannot do both.
 */
#include "devices/ValveManager.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(ValveManager, c) {
    c.help(
        "The exit valve: the wrench frees it (\"wrenchM\"), then \"valveM\" turns it; carries its "
        "Animator");
    c.field("valveBtn", &ValveManager::valveBtn, "The turn button (virtual button \"valveM\")");
    c.field("wrenchBtn", &ValveManager::wrenchBtn,
            "The wrench button (virtual button \"wrenchM\")");
}

void ValveManager::start() {
    Device::start();
    anim = Ref<Animator>(get_component<Animator>());
    locked = true;
    valveOpen = false;
    show(valveBtn, false);
    show(wrenchBtn, false);
}

void ValveManager::update() {
    Object* target = look_target(EmptyLook::Hide, {&valveBtn, &wrenchBtn});
    if (!target || !looks(LookTest::own_name(), *target)) {
        show(valveBtn, false);
        show(wrenchBtn, false);
        return;
    }

    if (locked) {
        show(valveBtn, false);
    } else {
        show(valveBtn, true);
        // Turning does not need the wrench in hand, only that it has been used. valveOpen keeps
        // the trigger and the sound to a single turn.
        if (pressed("valveM") && !valveOpen) {
            valveOpen = true;
            if (Animator* a = anim.get()) a->set_trigger("start");
            play(&AudioManager::valveTurn);
            show(valveBtn, false);
            trace_action("turned");
        }
    }

    // Freed in one frame: the turn button comes up from the next one.
    if (holds("wrench") && locked) {
        show(wrenchBtn, true);
        if (pressed("wrenchM")) {
            locked = false;
            show(wrenchBtn, false);
            play(&AudioManager::wrench);
            trace_action("unlocked");
        }
    } else {
        show(wrenchBtn, false);
    }
}

}  // namespace ld
