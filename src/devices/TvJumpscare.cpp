/*
 * Takes a tape, then plays a timed scare once. update moves through two flags, tape and jumpscare,
 * which only ever go from false to true after start, and hands the scare itself to the
 * StartTvJumpscare sequence. Looking away hides the buttons but does not stop a running sequence.
 */
#include "devices/TvJumpscare.h"

#include "flow/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"

namespace ld {

namespace {
void switch_source(const Ref<AudioSource>& source, bool on) {
    if (AudioSource* s = source.get()) s->set_enabled(on);
}
}  // namespace

LD_COMPONENT(TvJumpscare, c) {
    c.help(
        "The television: the tape (button \"tape\"), then \"tv\" plays the scare once; tagged "
        "\"tv\", then \"tvon\"");
    c.field("tv1", &TvJumpscare::tv1, "The first screen picture");
    c.field("tv2", &TvJumpscare::tv2, "The second screen picture, at the scare's peak");
    c.field("tapeBtn", &TvJumpscare::tapeBtn, "The tape button (virtual button \"tape\")");
    c.field("tvBtn", &TvJumpscare::tvBtn, "The TV button (virtual button \"tv\")");
    c.field("myAudio", &TvJumpscare::myAudio, "The TV's own sound; off at start");
}

void TvJumpscare::start() {
    Device::start();
    tape = jumpscare = false;
    show(tapeBtn, false);
    show(tvBtn, false);
    switch_source(myAudio, false);
}

void TvJumpscare::update() {
    Object* target = look_target(EmptyLook::Hide, {&tapeBtn, &tvBtn});
    const bool looking = target && looks(LookTest::own_name(), *target);

    // Before the tape, and once the scare has started, the TV button is left as it was.
    if (!looking) {
        show(tvBtn, false);
    } else if (tape && !jumpscare) {
        show(tvBtn, true);
        if (pressed("tv")) {
            start_sequence(StartTvJumpscare(), "StartTvJumpscare");
            // Set as the sequence starts, not when it ends, so a second press cannot start another
            // over it.
            jumpscare = true;
            trace_action("played");
        }
    }

    // After the TV button, so that button comes up in the frame after the tape goes in.
    if (!looking) {
        show(tapeBtn, false);
        return;
    }
    // Read before the tape goes in below, so the tape button goes down one frame after the press.
    show(tapeBtn, !tape);
    if (pressed("tape") && !tape && holds("tape")) {
        tape = true;
        // Uses up the tape; the holds check above makes sure it is what the player is holding.
        delete_held_item();
        object().set_tag("tvon");
        play(&AudioManager::tape);
        trace_action("placed");
    }
}

// Measured from the press: first picture and the set's own sound at 0.4 s, second picture and
// scream at 2.4 s, first picture and sound again at 3.4 s, all off at 4.4 s.
Task TvJumpscare::StartTvJumpscare() {
    co_await wait(0.4);
    show(tv1, true);
    switch_source(myAudio, true);
    co_await wait(2.0);
    switch_source(myAudio, false);
    show(tv1, false);
    show(tv2, true);
    play(&AudioManager::tvJumpscare);
    co_await wait(1.0);
    switch_source(myAudio, true);
    show(tv1, true);
    show(tv2, false);
    co_await wait(1.0);
    switch_source(myAudio, false);
    show(tv1, false);
    trace_action("ended");
}

}  // namespace ld
