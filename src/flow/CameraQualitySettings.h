#pragma once
#include "platform/core/Component.h"

namespace ld {

// Fixes the resolution when its scene starts: 800 x 500, full screen. A phone keeps its screen and
// draws the scene at that size scaled up; a desktop window takes it unless the player or a flag
// chose a size. Every camera of the scene, the hide, capture and ending ones included, shows the
// screen's real proportions, not 800 / 500, on the first start and every later one.
// It also sets the quality level, which smooths the scene's edges or not. The device's first start
// keeps the highest level while it times the first frames, then settles on the level those frames
// can afford and keeps it in the store for every later start; a level given on the command line
// wins for that run and is not kept.
class CameraQualitySettings : public Component {
public:
    enum class Level { Low, Medium, High };
    // Antialiasing samples: none, 2, 4.
    static int samples(Level level);
    // The level a device whose frames take `ms` on average can afford.
    static Level level_for(float ms);
    // The store key: 0 while no level is chosen, else the level plus one.
    static constexpr const char* kStoreKey = "quality";
    // The first frames after the scene starts are loading; the timing begins after them.
    static constexpr int kSkippedFrames = 10;
    static constexpr int kTimedFrames = 60;

    void start() override;
    void update() override;

private:
    void apply(Level level, const char* why, float ms);
    int frames_ = 0;
    double timed_ms_ = 0.0;
    bool timing_ = false;
};

}  // namespace ld
