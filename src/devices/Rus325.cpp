/*
 * Runs a radio that is either idle or playing, with isBreak as the state. A press in update
 * enables the sound, books IsBreakOpener for the end of the play time and calls the hunter.
 * IsBreakOpener then returns it to idle, so it can be played again.
 */
#include "devices/Rus325.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"

namespace ld {

namespace {
constexpr double kPlayTime = 8.7;
}

LD_COMPONENT(Rus325, c) {
    c.help("The radio tagged \"pickup\" (button \"rus325\"): plays 8.7 s and calls the hunter");
    c.field("rus325", &Rus325::rus325, "The button object (virtual button \"rus325\")");
    c.field("mySource", &Rus325::mySource,
            "The radio's sound, switched on by the button; its state at start is the scene's");
    c.method("IsBreakOpener", &Rus325::IsBreakOpener);
}

void Rus325::start() {
    Device::start();
    isBreak = false;
    show(rus325, false);
}

void Rus325::IsBreakOpener() {
    isBreak = false;
    if (AudioSource* s = mySource.get()) s->set_enabled(false);
    trace_action("stopped");
}

void Rus325::update() {
    Object* target = look_target(EmptyLook::Hide, {&rus325});
    if (!target || !looks(LookTest::tag_and_own_name("pickup"), *target)) {
        show(rus325, false);
        return;
    }
    show(rus325, true);
    // Presses while it plays are ignored, so only one stop is pending and the hunter is called
    // once per play.
    if (!pressed("rus325") || isBreak) return;
    if (AudioSource* s = mySource.get()) s->set_enabled(true);
    isBreak = true;
    invoke(&Rus325::IsBreakOpener, kPlayTime);
    trace_action("played");
    call_hunter();
}

}  // namespace ld
