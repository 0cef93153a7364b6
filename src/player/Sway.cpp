/*
 * Shifts an object's local position against the look axes, easing it each frame toward a clamped
 * offset from the rest position stored at start.
 */
#include "player/Sway.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

LD_COMPONENT(Sway, c) {
    c.help("Moves the view model against the look input, so held items lag behind turns");
    c.field("amount", &Sway::amount, "Offset per unit of look input");
    c.field("maxAmount", &Sway::maxAmount, "Largest offset either way");
}

void Sway::start() {
    def = object().local_position();
}

void Sway::update() {
    const VirtualInput& controls = world().input().controls();
    const float x = std::clamp(-controls.axis("MX") * amount, -maxAmount, maxAmount);
    const float y = std::clamp(-controls.axis("MY") * amount, -maxAmount, maxAmount);
    const Vec3 target = def + Vec3(x, y, 0.0f);
    // At 60 frames a second this covers 3/60 = 0.05 of the remaining way; the upper clamp keeps
    // long frames from overshooting.
    const float t = std::clamp(time().delta() * smooth, 0.0f, 1.0f);
    object().set_local_position(glm::mix(object().local_position(), target, t));
}

}  // namespace ld
