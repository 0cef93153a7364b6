/*
 * Plays the menu's opening cue once per start. GoGame answers the press with a click and launches
 * GameReady, which carries out the delayed steps; gameisStart ties them together by turning later
 * presses away.
 */
#include "flow/GameLoader.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(GameLoader, c) {
    c.help("The menu's start cue: a click, the \"start\" animation, then a second sound");
    c.field("vazarLook", &GameLoader::vazarLook, "The sound 0.7 s after the press");
    c.field("click", &GameLoader::click, "The sound of the press");
    c.field("anim", &GameLoader::anim, "The Animator whose trigger \"start\" is set 0.5 s after the press");
    c.method("GoGame", &GameLoader::GoGame);
}

void GameLoader::start() {
    gameisStart = false;
    mySource = Ref<AudioSource>(get_component<AudioSource>());
}

void GameLoader::GoGame() {
    // A repeated press would otherwise run a second sequence over the first.
    if (gameisStart) return;
    start_sequence(GameReady(), "GameReady");
    gameisStart = true;
    if (AudioSource* s = mySource.get(); s && click) s->play_one_shot(click, 1.0f);
}

Task GameLoader::GameReady() {
    co_await wait(0.5);
    if (Animator* a = anim.get()) a->set_trigger("start");
    // Waits add up: 0.5 s to the trigger plus 0.2 s puts this sound 0.7 s after the press.
    co_await wait(0.2);
    if (AudioSource* s = mySource.get(); s && vazarLook) s->play_one_shot(vazarLook, 1.0f);
}

}  // namespace ld
