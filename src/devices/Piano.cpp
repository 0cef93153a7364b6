/*
 * Plays a sound and calls the hunter when the button is pressed at this piano, then rests. isBreak
 * is set by the play and cleared by the delayed IsBreakOpener.
 */
#include "devices/Piano.h"

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"

namespace ld {

namespace {
constexpr double kRest = 2.0;
}

LD_COMPONENT(Piano, c) {
    c.help(
        "The piano tagged \"piano\" (button \"piano\"): calls the hunter; rests 2 s after each "
        "play");
    c.field("pianoBtn", &Piano::pianoBtn, "The button object (virtual button \"piano\")");
    c.method("IsBreakOpener", &Piano::IsBreakOpener);
}

void Piano::start() {
    Device::start();
    isBreak = false;
    show(pianoBtn, false);
}

void Piano::IsBreakOpener() {
    isBreak = false;
}

void Piano::update() {
    Object* target = look_target(EmptyLook::Hide, {&pianoBtn});
    if (!target) return;
    // Any piano shows every piano's button; only the one looked at plays.
    if (!looks(LookTest::by_tag("piano"), *target)) {
        show(pianoBtn, false);
        return;
    }
    show(pianoBtn, true);
    // The button stays up during the rest, but the press is ignored: after a play at 10 s, one at
    // 11.5 s does nothing and one at 12.5 s plays.
    if (!looks(LookTest::own_name(), *target) || !pressed("piano") || isBreak) return;
    play(&AudioManager::pianoFX);
    isBreak = true;
    invoke(&Piano::IsBreakOpener, kRest);
    trace_action("played");
    call_hunter();
}

}  // namespace ld
