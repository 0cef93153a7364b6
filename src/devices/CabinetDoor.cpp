/*
 * Flips the "open" bool of the Animator on the same object each time the door is taken, and plays
 * a sound chosen by the object's name.
 */
#include "devices/CabinetDoor.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

LD_COMPONENT(CabinetDoor, c) {
    c.help(
        "A cabinet or fridge door (the one named \"fridge\" sounds like a fridge); Animator bool "
        "\"open\"");
    c.method("Cabinet", &CabinetDoor::Cabinet);
}

void CabinetDoor::start() {
    anim = Ref<Animator>(get_component<Animator>());
}

// The name must equal "fridge" exactly; any other gets the cabinet sound.
void CabinetDoor::on_take() {
    Cabinet();
    AudioManager::Play(object().name() == "fridge" ? &AudioManager::fridgeDoor
                                                   : &AudioManager::cabinet);
}

void CabinetDoor::Cabinet() {
    Animator* a = anim.get();
    if (!a) return;
    // The door keeps no flag of its own, so the trace below reads the new state back from the
    // Animator.
    a->set_bool("open", !a->get_bool("open"));
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("cabinet", {{"object", object().path()}, {"open", a->get_bool("open")}});
}

}  // namespace ld
