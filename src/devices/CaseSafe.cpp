/*
 * Handles two look targets, told apart by tag: the padlock, which the blue key opens once, and the
 * case door, which toggles on each press after that. The locked flag links the two, and
 * stands_open reports the door's Animator state through PromptState.
 */
#include "devices/CaseSafe.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(CaseSafe, c) {
    c.help(
        "A case locked by a blue padlock (key \"bluekey\"); sits on the case door tagged \"case\"");
    c.field("anim", &CaseSafe::anim, "The case door's Animator, bool \"open\"");
    c.field("padlock", &CaseSafe::padlock, "The blue padlock that falls when released");
    c.field("caseBtn", &CaseSafe::caseBtn, "The door button (virtual button \"case\")");
    c.field("bluekeyBtn", &CaseSafe::bluekeyBtn, "The padlock button (virtual button \"bluekey\")");
}

// An unset Animator counts as closed.
bool CaseSafe::stands_open() const {
    const Animator* a = anim.get();
    return a && a->get_bool("open");
}

void CaseSafe::start() {
    Device::start();
    locked = true;
    show(caseBtn, false);
    show(bluekeyBtn, false);
}

void CaseSafe::update() {
    Object* target = look_target(EmptyLook::Hide, {&caseBtn, &bluekeyBtn});
    // look_target has already hidden both buttons by now, so nothing is left to do.
    if (!target) return;

    // The door button shows while it is still locked too; the press then does nothing.
    if (looks(LookTest::by_tag("case"), *target)) {
        show(caseBtn, true);
        if (pressed("case") && !locked) {
            toggle(anim.get(), "open");
            play(&AudioManager::gateOpen);
            trace_action(anim && anim->get_bool("open") ? "open" : "close");
        }
    } else {
        show(caseBtn, false);
    }

    if (looks(LookTest::by_tag("bluepadlock"), *target)) {
        show(bluekeyBtn, true);
        // The button shows without the key too; the press needs the key in hand.
        if (pressed("bluekey") && holds("bluekey") && locked) {
            locked = false;
            // The new tag no longer matches "bluepadlock", so looking at the released padlock
            // hides its button.
            if (Object* p = padlock.get()) p->set_tag("Finish");
            release(padlock.get());
            play(&AudioManager::unLock);
            trace_action("unlocked");
        }
    } else {
        show(bluekeyBtn, false);
    }
}

}  // namespace ld
