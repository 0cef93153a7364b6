/*
 * Runs the exit lever from the player's look to the scene change. Each frame update takes the
 * looked-at object, checks that it is this lever and that cleared() holds, and only then offers
 * the button and reads the press. The first accepted press sets endGame, starts the animation and
 * sound, and schedules EndGame.
 */
#include "flow/EndGameManager.h"

#include "devices/CableManager.h"
#include "devices/OpenMainKey.h"
#include "devices/PlankManager.h"
#include "devices/ValveManager.h"
#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/core/Registry.h"
#include "platform/io/SceneManager.h"

namespace ld {

LD_COMPONENT(EndGameManager, c) {
    c.help("The main exit lever: with the five obstacles cleared, pulling it loads the end scene");
    c.field("mainleverBtn", &EndGameManager::mainleverBtn, "Button \"mainLever\"");
    c.field("plank", &EndGameManager::plank, "The exit's plank");
    c.field("openMain", &EndGameManager::openMain, "The main padlock");
    c.field("cable", &EndGameManager::cable, "The two cables");
    c.field("valve", &EndGameManager::valve, "The valve");
    c.method("EndGame", &EndGameManager::EndGame);
}

void EndGameManager::start() {
    Device::start();
    endGame = false;
    anim = Ref<Animator>(get_component<Animator>());
    show(mainleverBtn, false);
}

bool EndGameManager::cleared() const {
    // Each reference is tested before it is read, so one left unset in the scene counts as an
    // obstacle still standing.
    return plank && plank->plankBool && openMain && openMain->openMainKey && cable && cable->cable1 &&
           cable->cable2 && valve && valve->valveOpen;
}

void EndGameManager::update() {
    Object* target = look_target(EmptyLook::Hide, {&mainleverBtn});
    if (!target) return;
    // Another object, or another lever: the button keeps whatever state it had.
    const bool own = target == &object() || target->is_descendant_of(object());
    if (!target->compare_tag("lever") || !own || !cleared()) return;
    show(mainleverBtn, true);
    // endGame lets a single press through, so the scene load is not scheduled twice during the
    // second before it happens.
    if (!pressed("mainLever") || endGame) return;
    endGame = true;
    if (Animator* a = anim.get()) a->set_bool("open", true);
    invoke(&EndGameManager::EndGame, 1.0);
    play(&AudioManager::lever);
    show(mainleverBtn, false);
    trace_action("pulled");
}

void EndGameManager::EndGame() { world().scenes().load("EndScene"); }

}  // namespace ld
