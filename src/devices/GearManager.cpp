/*
 * Turns the gear in the player's hand into the matching gear on the table, one per press, and
 * opens the box when all three are up. The visible gear objects themselves are the record of
 * progress, so no count is kept. gearOpen makes the opening happen once.
 */
#include "devices/GearManager.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace ld {

namespace {
bool shown(const Ref<Object>& o) {
    // An empty reference counts as not shown, so a gear that is not assigned keeps the box shut.
    return o && o->active_in_scene();
}
}  // namespace

LD_COMPONENT(GearManager, c) {
    c.help("The gear table tagged \"gearTable\": the blue, yellow and red gears open its box");
    c.field("blue", &GearManager::blue, "The blue gear in place; hidden until put on");
    c.field("red", &GearManager::red, "The red gear in place; hidden until put on");
    c.field("yellow", &GearManager::yellow, "The yellow gear in place; hidden until put on");
    c.field("anim", &GearManager::anim, "The box's Animator, bool \"open\"");
    c.field("gearTakeBtn", &GearManager::gearTakeBtn,
            "The button object (virtual button \"gearTake\")");
}

void GearManager::start() {
    Device::start();
    gearOpen = false;
    // A gear left visible would count as placed, so all three are hidden before the first update
    // tests them.
    show(blue, false);
    show(red, false);
    show(yellow, false);
    show(gearTakeBtn, false);
}

void GearManager::update() {
    Object* target = look_target(EmptyLook::Hide, {&gearTakeBtn});
    if (!target) return;

    if (looks(LookTest::by_tag("gearTable"), *target)) {
        show(gearTakeBtn, true);
        if (pressed("gearTake")) {
            // Points at the matching field, or is null when the held item is no gear; the press
            // then uses up nothing.
            const Ref<Object>* placed = holds("gearblue")     ? &blue
                                        : holds("gearyellow") ? &yellow
                                        : holds("gearred")    ? &red
                                                              : nullptr;
            if (placed) {
                // With blue and red already up, showing yellow here completes the set for the test
                // further down.
                show(*placed, true);
                delete_held_item();
                play(&AudioManager::gearClick);
                trace_action("placed", placed->get());
            }
        }
    } else {
        show(gearTakeBtn, false);
    }

    // Checked only while something is looked at, so the box opens in the third gear's frame.
    if (shown(blue) && shown(yellow) && shown(red) && !gearOpen) {
        if (Animator* a = anim.get()) a->set_bool("open", true);
        play(&AudioManager::safeOpen);
        // Set even when there is no Animator, so the sound and the trace do not repeat in later
        // updates.
        gearOpen = true;
        trace_action("open");
    }
}

}  // namespace ld
