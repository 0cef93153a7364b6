#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace ld {

// A place sounds come from. It plays its own clip (one at a time) and any number of one-shots
// over it. Switching it off, or hiding its object, silences it; switching it on plays its clip
// again when `play_on_enable` is set. With a spatial blend above 0 it is heard from where its
// object is, fading with distance from `min_distance` on.
class AudioSource : public Component {
public:
    Asset<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool play_on_enable = false;
    float spatial_blend = 0.0f;   // 0: the same in both ears wherever it is; 1: fully placed in 3D
    float min_distance = 1.0f;    // full volume up to here, then volume × min ÷ distance
    float max_distance = 500.0f;  // no quieter beyond here

    // Starts `clip` from its beginning, in place of the one playing; one-shots go on.
    void play();
    // Silences everything this source plays.
    void stop();
    // Plays `sound` once over whatever plays, at `volume_scale` × `volume`.
    void play_one_shot(const Asset<AudioClip>& sound, float volume_scale = 1.0f);
    // Anything of this source still sounds.
    bool is_playing() const;

    void on_enable() override;
    void on_disable() override;

    // Buttons and animation events.
    void Play() { play(); }
    void Stop() { stop(); }
};

}  // namespace ld
