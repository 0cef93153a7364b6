/*
 * Ties a light to its world's RenderScene while it is enabled, and works out its direction and
 * confining box from object transforms on each call, keeping no copy of either here. The
 * registration at the end gives its members the names they are set by.
 */
#include "platform/render/Light.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderScene.h"

namespace ld {

Vec3 Light::direction() const {
    return object().forward();
}

bool Light::room_bounds(Vec3& min, Vec3& max) const {
    const Object* r = room.get();
    // Without a room, min and max stay unwritten, so use them only after a true result.
    if (!r) return false;
    // An unrotated, parentless room at (0, 1, 0) scaled (4, 2, 6) gives (-2, 0, -3) to (2, 2, 3).
    transform_bounds(r->local_to_world(), Vec3(-0.5f), Vec3(0.5f), min, max);
    return true;
}

void Light::on_enable() {
    world().service<RenderScene>().add(*this);
}
void Light::on_disable() {
    world().service<RenderScene>().remove(*this);
}

LD_COMPONENT(Light, c) {
    c.help(
        "A light: directional (the moon), point (a lamp) or spot (a torch, a window's moonlight)");
    c.field("kind", &Light::type, "Directional, Point or Spot (\"type\" names the component)");
    c.field("color", &Light::color, "Colour of the light");
    c.field("intensity", &Light::intensity, "Brightness; change it every frame for a flicker");
    c.field("range", &Light::range, "Point and spot: distance at which the light has faded out");
    c.field("spotAngle", &Light::spot_angle, "Spot: the whole cone's angle in degrees");
    c.field("spotSoftness", &Light::spot_softness,
            "Spot: 0 a hard edge to 1 fading from the centre");
    c.field("cullingMask", &Light::culling_mask, "Layers this light lights");
    c.field("room", &Light::room,
            "Lights only inside this object's box (position and scale), so not through walls");
}

}  // namespace ld
