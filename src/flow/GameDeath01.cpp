/*
 * Gives an animation two cues to call, each setting a trigger on one Animator and asking
 * AudioManager for the matching sound. The two share no state, so their order and spacing are up
 * to the caller.
 */
#include "flow/GameDeath01.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(GameDeath01, c) {
    c.help("The guillotine ending's cues, called by its animation: the button, then the blade");
    c.field("giottine", &GameDeath01::giottine, "The blade's Animator (trigger \"start\")");
    c.field("buttonPush", &GameDeath01::buttonPush, "The button's Animator (trigger \"start\")");
    c.method("giottineWork", &GameDeath01::giottineWork);
    c.method("buttonPushWork", &GameDeath01::buttonPushWork);
}

void GameDeath01::giottineWork() {
    // An unset Animator skips only the trigger; the sound is still requested.
    if (Animator* a = giottine.get()) a->set_trigger("start");
    AudioManager::Play(&AudioManager::guillotine, 1.0f, 1.0f);
}

void GameDeath01::buttonPushWork() {
    if (Animator* a = buttonPush.get()) a->set_trigger("start");
    AudioManager::Play(&AudioManager::gearClick, 1.0f, 1.0f);
}

}  // namespace ld
