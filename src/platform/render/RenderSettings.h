#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace ld {

enum class FogMode { None, Linear, Exponential, ExponentialSquared };

// Fog over distance from the camera: linear between start and end, or exponential by density.
struct Fog {
    FogMode mode = FogMode::None;
    Color color{0.5f, 0.5f, 0.5f, 1.0f};
    float start = 0.0f;
    float end = 50.0f;
    float density = 0.05f;

    // How much of a surface at `distance` still shows through the fog: 1 clear .. 0 all fog.
    float visibility(float distance) const;
};

// The scene's light and air: the ambient light and the distance fog. One per scene.
class RenderSettings : public Component {
public:
    Color ambient{0.18f, 0.18f, 0.2f, 1.0f};
    FogMode fog_mode = FogMode::None;
    Color fog_color{0.5f, 0.5f, 0.5f, 1.0f};
    float fog_start = 0.0f;
    float fog_end = 50.0f;
    float fog_density = 0.05f;

    Fog fog() const { return Fog{fog_mode, fog_color, fog_start, fog_end, fog_density}; }

    void on_enable() override;
    void on_disable() override;
};

}  // namespace ld

LD_ENUM_NAMES(ld::FogMode, "None", "Linear", "Exponential", "ExponentialSquared");
