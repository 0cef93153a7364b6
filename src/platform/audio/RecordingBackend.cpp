/*
 * Keeps a table of voices by id in place of making sound: start() fills an entry, advance() moves
 * its position, and playing() checks that against the clip's length, a finished voice staying
 * listed until stop() or a new start().
 */
#include "platform/audio/RecordingBackend.h"

#include <cmath>

namespace ld {

bool RecordingBackend::start(uint32_t voice, const Asset<AudioClip>& clip,
                             const VoiceParams& params) {
    voices_[voice] = Voice{clip, params, 0.0};
    return true;
}

void RecordingBackend::update(uint32_t voice, const VoiceParams& params) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.params = params;
}

void RecordingBackend::stop(uint32_t voice) {
    voices_.erase(voice);
}

bool RecordingBackend::playing(uint32_t voice) const {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    return it->second.params.loop || it->second.position < it->second.clip->length();
}

void RecordingBackend::advance(double seconds) {
    for (auto& [id, v] : voices_) {
        v.position += seconds * v.params.pitch;
        const double length = v.clip->length();
        // A 2 s clip at 1.5 s, advanced 1 s at pitch 1, wraps to 0.5 s; fmod by a zero length
        // would give NaN.
        if (v.params.loop && length > 0.0) v.position = std::fmod(v.position, length);
    }
}

const VoiceParams* RecordingBackend::params(uint32_t voice) const {
    const auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second.params;
}

}  // namespace ld
