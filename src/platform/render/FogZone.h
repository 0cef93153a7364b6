#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderSettings.h"

namespace ld {

// A room with air of its own: while the camera is inside the zone's box (its object's unit box:
// position, rotation and scale), the zone's fog and ambient light replace the scene's, blending in
// over `blend` metres inside the edge. The basement's fog, the gas room's green haze.
class FogZone : public Component {
public:
    FogMode fog_mode = FogMode::Exponential;
    Color fog_color{0.5f, 0.5f, 0.5f, 1.0f};
    float fog_start = 0.0f;
    float fog_end = 20.0f;
    float fog_density = 0.1f;
    bool override_ambient = false;
    Color ambient{0.18f, 0.18f, 0.2f, 1.0f};
    float blend = 1.0f;  // metres inside the edge over which the zone takes over
    int priority = 0;    // of zones that overlap, the highest counts

    Fog fog() const { return Fog{fog_mode, fog_color, fog_start, fog_end, fog_density}; }
    // 0 outside the box, rising to 1 at `blend` inside its nearest face.
    float weight(Vec3 point) const;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace ld
