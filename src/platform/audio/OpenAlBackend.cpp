/*
 * Plays voices through OpenAL, either on a sound device or on a loopback device that mixes when
 * render() is called. The two open functions build the device and context and hand them to the
 * object, which owns them until it is destroyed. Starting a voice uploads its clip once, takes an
 * idle source or makes a new one, and maps the voice id to it; stopping puts the source back among
 * the idle ones. OpenAL calls act on the current context, so methods select their own first.
 */
#include "platform/audio/OpenAlBackend.h"

#include <AL/al.h>
// A browser's OpenAL has no extensions, so no loopback device.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define LD_AL_LOOPBACK 1
#endif

#include <algorithm>

#include "platform/core/Log.h"

namespace ld {

namespace {

#ifdef LD_AL_LOOPBACK
// Entry points stay null when the extension or a function is absent, so they are tested before
// use.
struct LoopbackApi {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

// Looked up on the first call and kept for the rest of the run.
const LoopbackApi& loopback_api() {
    static const LoopbackApi api = [] {
        LoopbackApi a;
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return a;
        a.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        a.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        a.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        return a;
    }();
    return api;
}
#endif

}  // namespace

OpenAlBackend::OpenAlBackend(ALCdevice* device, ALCcontext* context, bool loopback, int sample_rate)
    : device_(device), context_(context), loopback_(loopback), sample_rate_(sample_rate) {
    // Comes first, because the distance model below is set on whichever context is current.
    make_current();
    // Distance and direction are worked out by the audio service; OpenAL only pans and mixes.
    alDistanceModel(AL_NONE);
    ALCint mono = 0;
    alcGetIntegerv(device_, ALC_MONO_SOURCES, 1, &mono);
    // If the device reports nothing, the default of 64 stands; a report of 256 is cut to 255.
    if (mono > 0) max_sources_ = std::min<size_t>(static_cast<size_t>(mono), 255);
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::open_device(const char* device_name,
                                                          std::string& error) {
    ALCdevice* device = alcOpenDevice(device_name);
    if (!device) {
        error = device_name
                    ? std::string("the sound device \"") + device_name + "\" cannot be opened"
                    : "the default sound device cannot be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        error = "the sound device gives no context";
        // No object owns the device yet, so each failure from here on has to close it by hand.
        alcCloseDevice(device);
        return nullptr;
    }
    ALCint rate = 44100;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context, false, rate));
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::open_loopback(int sample_rate, std::string& error) {
#ifndef LD_AL_LOOPBACK
    (void)sample_rate;
    error = "this OpenAL has no loopback device";
    return nullptr;
#else
    const LoopbackApi& api = loopback_api();
    // The format query may be missing: it only allows a clearer error before the context is tried.
    if (!api.open || !api.render) {
        error = "this OpenAL has no loopback device";
        return nullptr;
    }
    ALCdevice* device = api.open(nullptr);
    if (!device) {
        error = "the loopback device cannot be opened";
        return nullptr;
    }
    if (api.supported && !api.supported(device, sample_rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        error = "the loopback device cannot mix stereo floats at " + std::to_string(sample_rate) +
                " Hz";
        alcCloseDevice(device);
        return nullptr;
    }
    // Plain stereo panning, no head model: the same numbers on every machine.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            sample_rate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        error = "the loopback device gives no context";
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context, true, sample_rate));
#endif
}

// The order matters: a buffer still attached to a source cannot be deleted, so sources go first.
// The context is then released before it is destroyed, and the device is closed last.
OpenAlBackend::~OpenAlBackend() {
    make_current();
    for (const auto& [voice, source] : voices_) {
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    for (unsigned source : idle_) alDeleteSources(1, &source);
    for (const auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenAlBackend::make_current() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

// Returns the clip's buffer, uploading it on first use, or 0 on failure. The cache is keyed by
// address, which works because each entry also holds the clip, so its address cannot pass to
// another clip. A failed upload is not cached, so a later start tries again.
unsigned OpenAlBackend::buffer_for(const Asset<AudioClip>& clip) {
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.id;
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)),
                 clip->sample_rate);
    if (alGetError() != AL_NO_ERROR) {
        log_warn_once("al-buffer:" + clip->name(), "the sound \"", clip->name(),
                      "\" cannot be given to OpenAL");
        alDeleteBuffers(1, &id);
        return 0;
    }
    buffers_[clip.get()] = Buffer{clip, id};
    return id;
}

// Position serves purely as a direction, since distance is already in the gain. OpenAL does not
// place stereo buffers, so it matters for mono clips alone.
void OpenAlBackend::apply(unsigned source, const VoiceParams& p) const {
    // Our listener looks down +Z; OpenAL's down -Z.
    alSource3f(source, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
    alSourcef(source, AL_GAIN, p.gain);
    alSourcef(source, AL_PITCH, p.pitch);
    alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
}

// `voice` must not be in use, or its old source would be lost from the map. The buffer is fetched
// before a source is taken, so a failed upload costs no source.
bool OpenAlBackend::start(uint32_t voice, const Asset<AudioClip>& clip, const VoiceParams& params) {
    make_current();
    const unsigned buffer = buffer_for(clip);
    if (!buffer) return false;
    ALuint source = 0;
    if (!idle_.empty()) {
        source = idle_.back();
        idle_.pop_back();
    } else {
        // Counts idle sources too, as they are kept and not deleted: the limit is on sources made,
        // not on voices sounding.
        if (sources_made_ >= max_sources_) return false;
        // Clears any older error, so the check below judges this one call.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return false;
        ++sources_made_;
        // Set once when the source is made; reuse keeps it. Positions are then relative to the
        // listener, which need not be moved.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // Applied before playing, so the first samples already have the right gain and direction.
    apply(source, params);
    alSourcePlay(source);
    voices_[voice] = source;
    return true;
}

void OpenAlBackend::update(uint32_t voice, const VoiceParams& params) {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    make_current();
    apply(it->second, params);
}

void OpenAlBackend::stop(uint32_t voice) {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    make_current();
    // Stopped before the buffer is detached, because OpenAL refuses to change the buffer of a
    // playing source.
    alSourceStop(it->second);
    alSourcei(it->second, AL_BUFFER, 0);
    idle_.push_back(it->second);
    voices_.erase(it);
}

// Just asks: a voice that has played out keeps its source until stop() is called for it.
bool OpenAlBackend::playing(uint32_t voice) const {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    make_current();
    ALint state = AL_STOPPED;
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_INITIAL;
}

// `out` needs room for two floats per frame, so 480 frames fill 960. When it returns false, `out`
// is left untouched.
bool OpenAlBackend::render(float* out, int frames) {
    if (!loopback_ || frames <= 0) return false;
#ifdef LD_AL_LOOPBACK
    make_current();
    loopback_api().render(device_, out, frames);
    return true;
#else
    (void)out;
    return false;
#endif
}

}  // namespace ld
