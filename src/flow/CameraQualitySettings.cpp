#include "flow/CameraQualitySettings.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/Store.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace ld {

namespace {

const char* level_name(CameraQualitySettings::Level level) {
    switch (level) {
        case CameraQualitySettings::Level::Low:
            return "Low";
        case CameraQualitySettings::Level::Medium:
            return "Medium";
        case CameraQualitySettings::Level::High:
            return "High";
    }
    return "High";
}

}  // namespace

LD_COMPONENT(CameraQualitySettings, c) {
    c.help("Sets the resolution to 800 x 500 when its scene starts; every camera keeps the screen's proportions; "
           "the quality level (antialiasing) is the device's, chosen from its first frames on its first start");
}

int CameraQualitySettings::samples(Level level) {
    switch (level) {
        case Level::Low:
            return 0;
        case Level::Medium:
            return 2;
        case Level::High:
            return 4;
    }
    return 0;
}

CameraQualitySettings::Level CameraQualitySettings::level_for(float ms) {
    // Under 30 frames a second smoothing costs too much; under 50 the cheaper one still fits.
    if (ms > 1000.0f / 30.0f) return Level::Low;
    if (ms > 1000.0f / 50.0f) return Level::Medium;
    return Level::High;
}

void CameraQualitySettings::start() {
    Screen& screen = world().service<Screen>();
    // The screen's real size: the request below changes what the scene is drawn at, never this
    // (reading the resolution back after a first start would give 800 x 500 and stretch the view).
    const int width = screen.width(), height = screen.height();
    screen.set_resolution(800, 500, true);
    // Cameras follow the real screen's aspect, which keeps its last good value while the screen
    // has no area (minimised, or a window not yet shown), so there is never a division by zero.
    int cameras = 0;
    for (Camera* c : world().find_objects_of_type<Camera>(true)) {
        c->reset_aspect();
        ++cameras;
    }
    Trace& t = world().trace();
    if (t.on())
        t.emit("quality", {{"screenWidth", width},
                           {"screenHeight", height},
                           {"aspect", screen.aspect()},
                           {"cameras", cameras}});

    if (const int forced = world().config().quality; forced >= 0) {
        apply(forced >= 2 ? Level::High : static_cast<Level>(forced), "command line", 0.0f);
        return;
    }
    const int32_t kept = world().store().get_int(kStoreKey);
    if (kept >= 1 && kept <= 3) {
        apply(static_cast<Level>(kept - 1), "kept", 0.0f);
        return;
    }
    // First start (or a stored value that is no level): the highest level while timing.
    apply(Level::High, "first start", 0.0f);
    timing_ = true;
    frames_ = 0;
    timed_ms_ = 0.0;
}

void CameraQualitySettings::update() {
    if (!timing_) return;
    // Real time: a paused game still draws every frame.
    const float dt = world().time().unscaled_delta();
    if (++frames_ <= kSkippedFrames) return;
    timed_ms_ += static_cast<double>(dt) * 1000.0;
    if (frames_ < kSkippedFrames + kTimedFrames) return;
    timing_ = false;
    const float mean = static_cast<float>(timed_ms_ / kTimedFrames);
    const Level level = level_for(mean);
    world().store().set_int(kStoreKey, static_cast<int32_t>(level) + 1);
    apply(level, "timed", mean);
}

void CameraQualitySettings::apply(Level level, const char* why, float ms) {
    world().service<Screen>().set_antialiasing(samples(level));
    Trace& t = world().trace();
    if (!t.on()) return;
    if (ms > 0.0f)
        t.emit("qualityLevel", {{"level", level_name(level)},
                                {"samples", samples(level)},
                                {"by", why},
                                {"frameMs", ms}});
    else
        t.emit("qualityLevel", {{"level", level_name(level)}, {"samples", samples(level)}, {"by", why}});
}

}  // namespace ld
