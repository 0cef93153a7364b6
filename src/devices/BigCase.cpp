/*
 * Runs a two-stage lock each frame from what the player looks at. Until the card is used, the
 * reader alone reacts; that press clears locked, and from then on an object tagged "casedoor"
 * takes the door press. Whether the door is open lives in the Animator's "open" bool, while access
 * is a gate that a delayed call to Access_Opener lifts again.
 */
#include "devices/BigCase.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace ld {

namespace {
// In seconds: a door worked at 10 s ignores presses until 16 s. The last closing sound starts at
// 3.9 s, inside this rest.
constexpr double kDoorRest = 6.0;
}

LD_COMPONENT(BigCase, c) {
    c.help(
        "The card-locked big case: the card on the reader unlocks it, then \"case\" works its "
        "door");
    c.field("doorAnim", &BigCase::doorAnim, "The case door's Animator, bool \"open\"");
    c.field("entrance", &BigCase::entrance, "The card reader the player looks at");
    c.field("lockedText", &BigCase::lockedText, "Shown while the case is locked");
    c.field("noLockedText", &BigCase::noLockedText, "Shown once it is unlocked");
    c.field("cardBtn", &BigCase::cardBtn, "The card button (virtual button \"card\")");
    c.field("caseBtn", &BigCase::caseBtn, "The door button (virtual button \"case\")");
    c.method("Access_Opener", &BigCase::Access_Opener);
}

void BigCase::start() {
    Device::start();
    locked = true;
    access = true;
    show(cardBtn, false);
    show(caseBtn, false);
}

void BigCase::Access_Opener() {
    access = true;
}

void BigCase::update() {
    // An empty look does not return early, because the lock indicators below still need their
    // refresh; the later tests check target themselves.
    Object* target = look_target(EmptyLook::Hide, {&cardBtn, &caseBtn});

    const bool atDoor = target && looks(LookTest::by_tag("casedoor"), *target) && !locked;
    show(caseBtn, atDoor);
    Animator* anim = doorAnim.get();
    if (atDoor && anim && pressed("case") && access) {
        // Cleared before the call is scheduled, so a press during the rest neither turns the door
        // nor queues another opener.
        access = false;
        invoke(&BigCase::Access_Opener, kDoorRest);
        if (anim->get_bool("open")) {
            anim->set_bool("open", false);
            play(&AudioManager::caseCreak);
            play(&AudioManager::caseClose, 3.9f);
            play(&AudioManager::bigCaseOpen, 2.0f);
            trace_action("close");
        } else {
            anim->set_bool("open", true);
            play(&AudioManager::bigCaseOpen);
            play(&AudioManager::safeOpen, 4.0f);
            trace_action("open");
        }
    }

    // The indicators follow the lock wherever the player looks.
    show(lockedText, locked);
    show(noLockedText, !locked);

    // locked is part of this test, so the frame after unlocking takes the else branch and hides
    // the card button.
    if (target && looks(LookTest::name_of(entrance), *target) && locked) {
        show(cardBtn, true);
        if (holds("card") && pressed("card")) {
            locked = false;
            play(&AudioManager::cardAccess);
            trace_action("unlocked");
        }
    } else {
        show(cardBtn, false);
    }
}

}  // namespace ld
