/*
 * Works out how much of a surface shows through fog, and ties the settings component to
 * RenderScene: enabling adds it to the scene's list, disabling takes it out. The field table
 * exposes the members by name, and fog() packs the fog ones into the Fog that visibility() works
 * on.
 */
#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/render/RenderScene.h"

namespace ld {

float Fog::visibility(float d) const {
    switch (mode) {
        case FogMode::None:
            return 1.0f;
        case FogMode::Linear:
            // An empty or reversed range becomes a hard step at `start` instead of a division by
            // zero.
            if (end <= start) return d < start ? 1.0f : 0.0f;
            // From 10 to 50, a distance of 30 gives (50 - 30) / 40 = 0.5.
            return std::clamp((end - d) / (end - start), 0.0f, 1.0f);
        case FogMode::Exponential:
            return std::exp(-std::max(density, 0.0f) * d);
        case FogMode::ExponentialSquared: {
            const float x = std::max(density, 0.0f) * d;
            return std::exp(-x * x);
        }
    }
    return 1.0f;
}

void RenderSettings::on_enable() {
    world().service<RenderScene>().add(*this);
}
void RenderSettings::on_disable() {
    world().service<RenderScene>().remove(*this);
}

LD_COMPONENT(RenderSettings, c) {
    c.help("The scene's ambient light and distance fog (one per scene)");
    c.field("ambient", &RenderSettings::ambient,
            "Light that reaches every surface from everywhere");
    c.field("fogMode", &RenderSettings::fog_mode,
            "None, Linear, Exponential or ExponentialSquared");
    c.field("fogColor", &RenderSettings::fog_color, "Colour of the fog");
    c.field("fogStart", &RenderSettings::fog_start, "Linear fog: distance where it begins");
    c.field("fogEnd", &RenderSettings::fog_end, "Linear fog: distance where it hides everything");
    c.field("fogDensity", &RenderSettings::fog_density, "Exponential fog: thickness per metre");
}

}  // namespace ld
