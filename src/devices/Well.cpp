/*
 * Winds the crank and rope while the button is held, up to a fixed total. update decides each
 * frame whether winding is on, passes that to wind, and adds the frame's time to timer. timer is
 * never set back, so pauses do not restore winding time.
 */
#include "devices/Well.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

LD_COMPONENT(Well, c) {
    c.help(
        "The crank tagged \"manivela\": holding \"leverturn\" winds the crank and the rope for 5 s "
        "in all");
    c.field("manivelaAnim", &Well::manivelaAnim, "The crank's Animator, run only while winding");
    c.field("ropeAnim", &Well::ropeAnim, "The rope's Animator, run only while winding");
    c.field("mySource", &Well::mySource, "The winding sound, on only while winding");
    c.field("leverTurnBtn", &Well::leverTurnBtn,
            "The button object (virtual button \"leverturn\", held)");
}

void Well::start() {
    Device::start();
    // Speed 0 holds both animations still until the first winding frame.
    if (Animator* a = manivelaAnim.get()) a->speed = 0.0f;
    if (Animator* a = ropeAnim.get()) a->speed = 0.0f;
    if (AudioSource* s = mySource.get()) s->set_enabled(false);
    show(leverTurnBtn, false);
}

void Well::update() {
    Object* target = look_target(EmptyLook::Hide, {&leverTurnBtn});
    if (!target || !looks(LookTest::by_tag("manivela"), *target)) {
        wind(false);
        show(leverTurnBtn, false);
        return;
    }
    show(leverTurnBtn, true);
    // The frame that crosses 5 s still winds; after it the crank stays still for good.
    const bool on = held("leverturn") && timer < kWindingTime;
    wind(on);
    // Added after the test, so the total can pass the limit by part of a frame: at 4.99 s a 0.02 s
    // frame still winds and leaves 5.01, and the next frame stops.
    if (on) timer += time().delta();
}

void Well::wind(bool on) {
    const float speed = on ? 1.0f : 0.0f;
    if (Animator* a = manivelaAnim.get()) a->speed = speed;
    if (Animator* a = ropeAnim.get()) a->speed = speed;
    // The source is switched only when its state differs, while the speeds are simply written
    // again on every call.
    if (AudioSource* s = mySource.get(); s && s->enabled() != on) s->set_enabled(on);
    // Leaves one trace per change instead of one per frame. "turned" carries the time wound before
    // this frame, and "stopped" the full time so far.
    if (on == winding) return;
    winding = on;
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("device", {{"device", "Well"},
                              {"object", object().path()},
                              {"action", on ? "turned" : "stopped"},
                              {"wound", timer}});
}

}  // namespace ld
