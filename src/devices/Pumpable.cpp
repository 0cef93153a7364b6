/*
 * Lets the plunger be used once on a target tagged "pumpable", then shows the hidden object after
 * a delay. update handles the look, the button and the press, and leaves the reveal to OpenObjSet
 * through a timed call. isActive separates the two states, and only start clears it.
 */
#include "devices/Pumpable.h"

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"

namespace ld {

namespace {
constexpr double kRevealDelay = 0.5;
}

LD_COMPONENT(Pumpable, c) {
    c.help(
        "Pumped once with the plunger (\"vantuz\") while anything tagged \"pumpable\" is looked "
        "at");
    c.field("activedObj", &Pumpable::activedObj, "Hidden at start; shown 0.5 s after the pump");
    c.field("pumpBTN", &Pumpable::pumpBTN, "The button object (virtual button \"pump\")");
    c.method("OpenObjSet", &Pumpable::OpenObjSet);
}

void Pumpable::start() {
    Device::start();
    isActive = false;
    show(activedObj, false);
    show(pumpBTN, false);
}

void Pumpable::OpenObjSet() {
    show(activedObj, true);
}

void Pumpable::update() {
    Object* target = look_target(EmptyLook::Hide, {&pumpBTN});
    if (!target) return;
    // The button shows whatever is held; only the plunger pumps.
    const bool looking = looks(LookTest::by_tag("pumpable"), *target);
    show(pumpBTN, looking);
    if (!looking || !pressed("pump") || !holds("vantuz") || isActive) return;
    invoke(&Pumpable::OpenObjSet, kRevealDelay);
    // Set at the press, not at the reveal, so a second press within the 0.5 s wait cannot queue
    // another reveal.
    isActive = true;
    play(&AudioManager::siphonSfx);
    trace_action("pumped");
}

}  // namespace ld
