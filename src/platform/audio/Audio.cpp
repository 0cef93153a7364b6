/*
 * Plays the sounds of audio sources through an exchangeable backend: a sound device, an offline
 * mixer or a recorder that stands in for them. The service keeps a list of voices, oldest first,
 * and the backend knows each one by its id. Starting a sound may push out older ones to stay
 * within the limits. Late in each frame, finished or orphaned voices are removed and the others
 * get fresh gain, pitch and direction, worked out from where the listener is.
 */
#include "platform/audio/Audio.h"

#include <algorithm>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/RecordingBackend.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace ld {

Audio::Audio(World& world) : Service(world) {
    if (world.config().headless)
        use_recording();
    else
        use_device();
}

Audio::~Audio() {
    // Stops the voices while the backend still exists.
    set_backend(nullptr);
}

const char* Audio::backend_name() const {
    return backend_ ? backend_->name() : "none";
}

// Voices are stopped on the old backend and then forgotten, because their ids mean nothing to the
// new one. Sounds are not carried over. Null is allowed and leaves the service without output.
void Audio::set_backend(std::unique_ptr<AudioBackend> backend) {
    if (backend_)
        for (const Voice& v : voices_) backend_->stop(v.id);
    voices_.clear();
    backend_ = std::move(backend);
}

void Audio::use_recording() {
    set_backend(std::make_unique<RecordingBackend>());
}

// On failure the recorder takes over, replacing whatever backend was in use, so the game still has
// one to play to.
bool Audio::use_device(const char* device_name) {
    std::string error;
    auto device = OpenAlBackend::open_device(device_name, error);
    if (!device) {
        log_warn_once("audio-no-device", "no sound device (", error,
                      "); the game goes on without sound");
        use_recording();
        return false;
    }
    set_backend(std::move(device));
    return true;
}

// Unlike use_device, a failure here leaves the current backend and its sounds untouched.
bool Audio::use_loopback(int sample_rate) {
    std::string error;
    auto loopback = OpenAlBackend::open_loopback(sample_rate, error);
    if (!loopback) {
        log_warn("no offline mixing: ", error);
        return false;
    }
    set_backend(std::move(loopback));
    return true;
}

std::vector<float> Audio::render(int frames) {
    // Two floats per frame, so 480 frames give 960 values. They start at zero, which makes the
    // result silence when there is no loopback backend.
    std::vector<float> out(static_cast<size_t>(std::max(0, frames)) * 2, 0.0f);
    auto* al = dynamic_cast<OpenAlBackend*>(backend_.get());
    if (!al || !al->loopback()) {
        log_warn_once("audio-render", "Audio::render needs use_loopback() first");
        return out;
    }
    al->render(out.data(), frames);
    return out;
}

// Uses the first enabled listener that is not about to be destroyed, then the drawing camera, then
// a default placement.
Audio::Ears Audio::ears() const {
    const Object* o = nullptr;
    for (AudioListener* l : world().enabled_components<AudioListener>())
        if (!l->destroy_pending() && !l->object().destroy_pending()) {
            o = &l->object();
            break;
        }
    if (!o)
        if (const Camera* c = Camera::drawing(world())) o = &c->object();
    if (!o) return {};
    return {o->position(), o->rotation()};
}

VoiceParams Audio::params_for(const AudioSource& s, float volume_scale, bool loop,
                              const Ears& ears) const {
    VoiceParams p;
    p.loop = loop;
    p.pitch = std::clamp(s.pitch, 0.01f, 10.0f);
    const float blend = std::clamp(s.spatial_blend, 0.0f, 1.0f);
    float attenuation = 1.0f;
    if (blend > 0.0f) {
        // The conjugate of a unit rotation is its inverse, so this turns the offset into the
        // listener's own axes.
        const Vec3 rel = glm::conjugate(ears.rotation) * (s.object().position() - ears.position);
        const float d = glm::length(rel);
        // The lower bound avoids 0 / 0 for a source at the ears, and `far` is never less than
        // `near` because std::clamp requires ordered limits.
        const float near = std::max(s.min_distance, 1e-3f);
        const float far = std::max(s.max_distance, near);
        // With distances 2 and 20, a source 8 away gets 2 / 8 = 0.25, and beyond 20 it stays at
        // 0.1. At blend 0.5 the 0.25 becomes 0.625 in the gain below.
        attenuation = near / std::clamp(d, near, far);
        // Partly spatial sounds come partly from ahead.
        if (d > 1e-4f) {
            const Vec3 dir = normalized_or_zero(glm::mix(kForward, rel / d, blend));
            // Straight behind at blend 0.5 the two directions cancel out; the default direction is
            // then kept.
            if (glm::length(dir) > 0.5f) p.direction = dir;
        }
    }
    p.gain = std::max(0.0f,
                      s.volume * volume_scale * master_volume * glm::mix(1.0f, attenuation, blend));
    return p;
}

// Needs a backend and a valid index. The voice is copied because the erase would invalidate a
// reference to it, and its source may already be gone.
void Audio::drop(size_t index, const char* why) {
    const Voice v = voices_[index];
    backend_->stop(v.id);
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
    if (const AudioSource* s = v.source.get())
        log_debug("dropped the oldest sound of ", s->object().path(), ": ", why);
}

void Audio::play(AudioSource& source, const Asset<AudioClip>& clip, float volume_scale,
                 bool one_shot) {
    if (!clip || !backend_) return;
    // A source has one main sound, which a new one replaces; one-shots overlap. This comes before
    // the limits so that the freed place counts.
    if (!one_shot)
        for (size_t i = 0; i < voices_.size(); ++i)
            if (voices_[i].key == &source && !voices_[i].one_shot) {
                backend_->stop(voices_[i].id);
                voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    if (voice_count(source) >= kMaxVoicesPerSource)
        for (size_t i = 0; i < voices_.size(); ++i)
            if (voices_[i].key == &source) {
                drop(i, "too many at once on one source");
                break;
            }
    if (voices_.size() >= kMaxVoices) drop(0, "too many sounds at once");

    const uint32_t id = next_id_++;
    const VoiceParams params = params_for(source, volume_scale, !one_shot && source.loop, ears());
    // The device may run out of voices before kMaxVoices is reached, so the oldest is given up for
    // one more try.
    bool started = backend_->start(id, clip, params);
    if (!started && !voices_.empty()) {
        drop(0, "the device has no voice left");
        started = backend_->start(id, clip, params);
    }
    if (!started) {
        log_debug("the sound ", clip->name(), " of ", source.object().path(), " found no voice");
        return;
    }
    voices_.push_back(Voice{id, Ref<AudioSource>(&source), &source, volume_scale, one_shot});
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("sound", {{"clip", clip->name()},
                             {"volume", source.volume * volume_scale},
                             {"scale", volume_scale},
                             {"source", source.object().path()},
                             {"oneShot", one_shot}});
}

void Audio::stop(const AudioSource& source) {
    // Runs backwards so that an erase does not shift entries still to be visited. One-shots are
    // stopped too.
    for (size_t i = voices_.size(); i-- > 0;)
        if (voices_[i].key == &source) {
            backend_->stop(voices_[i].id);
            voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

bool Audio::playing(const AudioSource& source) const {
    // The backend is asked because a finished voice stays listed until late_frame removes it.
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.key == &source && backend_->playing(v.id); });
}

size_t Audio::voice_count(const AudioSource& source) const {
    return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(),
                                             [&](const Voice& v) { return v.key == &source; }));
}

// Gives the parameters of the source's newest voice, and only with the recorder; otherwise null.
const VoiceParams* Audio::heard(const AudioSource& source) const {
    const auto* rec = dynamic_cast<const RecordingBackend*>(backend_.get());
    if (!rec) return nullptr;
    for (auto it = voices_.rbegin(); it != voices_.rend(); ++it)
        if (it->key == &source) return rec->params(it->id);
    return nullptr;
}

void Audio::before_input() {
    // Unscaled time keeps the backend's clock independent of the game's time scale.
    if (backend_) backend_->advance(world().time().unscaled_delta());
}

void Audio::late_frame() {
    if (!backend_ || voices_.empty()) return;
    const Ears e = ears();
    for (size_t i = voices_.size(); i-- > 0;) {
        const Voice& v = voices_[i];
        const AudioSource* s = v.source.get();
        // A voice whose source is gone must be stopped explicitly, or a loop would play on with
        // nothing left to control it.
        if (!s || !backend_->playing(v.id)) {
            backend_->stop(v.id);
            voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Reads the source anew, so changes to its volume, pitch, loop or position are heard while
        // it plays; the scale stays as given to play.
        backend_->update(v.id, params_for(*s, v.scale, !v.one_shot && s->loop, e));
    }
}

}  // namespace ld
