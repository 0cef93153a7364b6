/*
 * Opens or closes the car door on a press made while the player looks at an object bearing this
 * object's name; the Animator's "open" bool decides the direction and the sound.
 */
#include "devices/CarMechanic.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(CarMechanic, c) {
    c.help(
        "The car door (button \"cardoor\", shown by the look component); carries its Animator, "
        "bool \"open\"");
}

void CarMechanic::start() {
    Device::start();
    anim = Ref<Animator>(get_component<Animator>());
}

void CarMechanic::update() {
    // The button list is empty because this device reads the press and leaves the button's
    // visibility alone.
    Object* target = look_target(EmptyLook::Kept, {});
    if (!target || !looks(LookTest::own_name(), *target) || !pressed("cardoor")) return;
    Animator* a = anim.get();
    if (!a) return;
    if (a->get_bool("open")) {
        a->set_bool("open", false);
        play(&AudioManager::carClose, 0.2f);
        trace_action("close");
    } else {
        a->set_bool("open", true);
        play(&AudioManager::carOpen);
        trace_action("open");
    }
}

}  // namespace ld
