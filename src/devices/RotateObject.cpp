/*
 * Adds a small turn to its object's rotation every frame.
 */
#include "devices/RotateObject.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace ld {

LD_COMPONENT(RotateObject, c) {
    c.help("Turns its object about the world's up axis at 15 degrees a second");
}

void RotateObject::update() {
    const float angle = glm::radians(kDegreesPerSecond * time().delta());
    // Multiplying on the left turns about the world's axis, however the object is tilted; a 0.02 s
    // frame adds 0.3 degrees.
    object().set_rotation(glm::angleAxis(angle, kUp) * object().rotation());
}

}  // namespace ld
