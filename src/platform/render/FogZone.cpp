/*
 * Tells how strongly a box-shaped zone applies at a point, and keeps the zone listed in the
 * world's RenderScene while it is enabled. weight works from the object's transform at each call
 * and stores nothing.
 */
#include "platform/render/FogZone.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/render/RenderScene.h"

namespace ld {

float FogZone::weight(Vec3 point) const {
    // A negative scale mirrors the box; abs keeps the half sizes positive.
    const Vec3 half = 0.5f * glm::abs(object().lossy_scale());
    // In the zone's frame without its scale, so the blend is in metres.
    const Vec3 local = glm::inverse(object().rotation()) * (point - object().position());
    const Vec3 inside = half - glm::abs(local);
    // Distance to the nearest face; one negative axis is enough to be outside.
    const float depth = std::min({inside.x, inside.y, inside.z});
    if (depth < 0.0f) return 0.0f;
    // Also keeps a zero blend out of the division below.
    if (blend <= 0.0f) return 1.0f;
    // With a blend of 2, a point 0.5 inside weighs 0.25.
    return std::min(depth / blend, 1.0f);
}

void FogZone::on_enable() {
    world().service<RenderScene>().add(*this);
}
void FogZone::on_disable() {
    world().service<RenderScene>().remove(*this);
}

LD_COMPONENT(FogZone, c) {
    c.help("A box of its own fog and ambient light, in force while the camera is inside");
    c.field("fogMode", &FogZone::fog_mode, "None, Linear, Exponential or ExponentialSquared");
    c.field("fogColor", &FogZone::fog_color, "Colour of the zone's fog");
    c.field("fogStart", &FogZone::fog_start, "Linear fog: distance where it begins");
    c.field("fogEnd", &FogZone::fog_end, "Linear fog: distance where it hides everything");
    c.field("fogDensity", &FogZone::fog_density, "Exponential fog: thickness per metre");
    c.field("overrideAmbient", &FogZone::override_ambient,
            "Replace the scene's ambient light inside");
    c.field("ambient", &FogZone::ambient, "The zone's ambient light, when overriding");
    c.field("blend", &FogZone::blend, "Metres inside the edge over which the zone takes over");
    c.field("priority", &FogZone::priority, "Of overlapping zones, the highest counts");
}

}  // namespace ld
