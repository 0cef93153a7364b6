/*
 * Passes a source's requests on to the world's audio service, which keeps the voices; the
 * component itself holds just settings. Starting a sound first goes through a shared check that
 * warns and declines, while stopping and asking do nothing when no service is found. Enabling and
 * disabling the component drive the same play and stop calls that scripts use.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

namespace {
// The switched-off test comes first, so a source that is off and has no clip gets just that
// warning. `what` is part of the second key, so a missing clip and a missing one-shot are each
// reported once per object path.
bool can_play(const AudioSource& s, const Asset<AudioClip>& sound, const char* what) {
    if (!s.active_and_enabled()) {
        log_warn_once("audio-off:" + s.object().path(), "the AudioSource on ", s.object().path(),
                      " is switched off; it cannot ", what);
        return false;
    }
    if (!sound) {
        log_warn_once(std::string("audio-noclip:") + what + s.object().path(),
                      "the AudioSource on ", s.object().path(), " has no clip to ", what);
        return false;
    }
    return true;
}
}  // namespace

void AudioSource::play() {
    if (can_play(*this, clip, "play")) world().service<Audio>().play(*this, clip, 1.0f, false);
}

void AudioSource::stop() {
    if (auto* audio = world().find_service<Audio>()) audio->stop(*this);
}

void AudioSource::play_one_shot(const Asset<AudioClip>& sound, float volume_scale) {
    if (can_play(*this, sound, "play a one-shot"))
        world().service<Audio>().play(*this, sound, volume_scale, true);
}

bool AudioSource::is_playing() const {
    auto* audio = world().find_service<Audio>();
    return audio && audio->playing(*this);
}

void AudioSource::on_enable() {
    // Tests the clip here so that a source without one stays quiet instead of warning.
    if (play_on_enable && clip) play();
}

void AudioSource::on_disable() {
    // Ends one-shots as well as the source's own clip.
    stop();
}

LD_COMPONENT(AudioSource, c) {
    c.help("Plays a clip and one-shots over it, in 2D or from its object's place");
    c.field("clip", &AudioSource::clip, "The source's own clip: \"sfx/radioLoop\"");
    c.field("volume", &AudioSource::volume, "0 to 1");
    c.field("pitch", &AudioSource::pitch, "Playback rate; 2 is an octave up");
    c.field("loop", &AudioSource::loop, "The clip starts again when it ends");
    c.field("playOnEnable", &AudioSource::play_on_enable, "Switching the source on plays its clip");
    c.field("spatialBlend", &AudioSource::spatial_blend,
            "0: heard the same everywhere; 1: from its place in 3D");
    c.field("minDistance", &AudioSource::min_distance, "Full volume up to this distance");
    c.field("maxDistance", &AudioSource::max_distance, "No quieter beyond this distance");
    c.method("Play", &AudioSource::Play);
    c.method("Stop", &AudioSource::Stop);
}

}  // namespace ld
