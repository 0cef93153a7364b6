#pragma once
#include "platform/core/Component.h"

namespace ld {

// Fixes the resolution when its scene starts: 800 x 500, full screen. A phone keeps its screen and
// draws the scene at that size scaled up; a desktop window takes it unless the player or a flag
// chose a size. Every camera of the scene, the hide, capture and ending ones included, shows the
// screen's real proportions, not 800 / 500, on the first start and every later one.
class CameraQualitySettings : public Component {
public:
    void start() override;
};

}  // namespace ld
