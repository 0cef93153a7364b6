#include "flow/DeadCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace ld {

LD_COMPONENT(DeadCamera, c) {
    c.help("Turns its object smoothly towards a target every frame (the capture cameras)");
    c.field("target", &DeadCamera::target, "What it looks at");
}

void DeadCamera::update() {
    const Object* t = target.get();
    if (!t) return;
    const Vec3 direction = t->position() - object().position();
    const float length = glm::length(direction);
    if (length < 1e-6f) return;
    // Straight above or below the target, world up gives no aim: the camera keeps its rotation.
    if (std::fabs(glm::dot(direction / length, kUp)) > 1.0f - 1e-6f) return;
    const Quat aim = look_rotation(direction, kUp);
    const float fraction = std::min(time().delta() * 4.0f, 1.0f);
    object().set_rotation(glm::normalize(glm::slerp(object().rotation(), aim, fraction)));
}

}  // namespace ld
