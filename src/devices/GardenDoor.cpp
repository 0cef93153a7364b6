/*
 * Shows a button while the object looked at has the door's tag, and flips the Animator's bool
 * "open" when it is pressed. That bool is the only record of the door's state: stands_open reads
 * it back instead of keeping a flag.
 */
#include "devices/GardenDoor.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(GardenDoor, c) {
    c.help(
        "The garden door and its button \"gardendoor\"; sits on the object tagged \"gardenDoor\"");
    c.field("gardenDoor", &GardenDoor::gardenDoor,
            "The button object (virtual button \"gardendoor\")");
    c.field("doorAnim", &GardenDoor::doorAnim, "The door's Animator, bool \"open\"");
}

bool GardenDoor::stands_open() const {
    const Animator* a = doorAnim.get();
    // A door without an Animator counts as closed.
    return a && a->get_bool("open");
}

void GardenDoor::start() {
    Device::start();
    show(gardenDoor, false);
}

void GardenDoor::update() {
    Object* target = look_target(EmptyLook::Hide, {&gardenDoor});
    if (!target) return;
    const bool looking = looks(LookTest::by_tag("gardenDoor"), *target);
    show(gardenDoor, looking);
    if (looking && pressed("gardendoor")) {
        toggle(doorAnim.get(), "open");
        play(&AudioManager::door);
        // Read after the toggle, so the trace names the new state.
        trace_action(doorAnim && doorAnim->get_bool("open") ? "open" : "close");
    }
}

}  // namespace ld
