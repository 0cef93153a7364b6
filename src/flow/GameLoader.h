#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Animator;
class AudioSource;

// The menu's start cue when the game is started: a click, the "start" animation, a second sound.
class GameLoader : public Component {
public:
    Ref<AudioSource> mySource;  // taken from its own object at start
    Asset<AudioClip> vazarLook;
    Asset<AudioClip> click;
    Ref<Animator> anim;
    bool gameisStart = false;

    void GoGame();
    Task GameReady();

    void start() override;
};

}  // namespace ld
