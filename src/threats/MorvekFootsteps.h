#pragma once
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class AudioSource;
class Morvek;

// The hunter's footsteps, on its own source so the player hears where it walks: one a second
// while it walks, two while it runs, none while it stands.
class MorvekFootsteps : public Component {
public:
    std::vector<Asset<AudioClip>> morvekFootsteps;
    Ref<Morvek> morvek;
    Ref<AudioSource> mySource;
    bool stopSound = false;

    Task PlayMorvekSound();

    void start() override;
    void update() override;
};

}  // namespace ld
