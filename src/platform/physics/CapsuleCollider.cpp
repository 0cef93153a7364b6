/*
 * Describes a capsule for the physics world to build and registers its fields, with names for the
 * axis choices.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Registry.h"

LD_ENUM_NAMES(ld::CapsuleAxis, "X", "Y", "Z");

namespace ld {

Collider::Shape CapsuleCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    // Relies on CapsuleAxis counting X, Y, Z from 0, the numbering Shape::axis uses: the default Y
    // becomes 1.
    s.axis = static_cast<int>(direction);
    return s;
}

LD_COMPONENT(CapsuleCollider, c) {
    c.help("A capsule collision shape");
    c.field("isTrigger", &CapsuleCollider::is_trigger, "Reports what enters and leaves instead of colliding");
    c.field("center", &CapsuleCollider::center, "Centre in the object's local space");
    c.field("radius", &CapsuleCollider::radius, "Radius of the rounded ends and the middle");
    c.field("height", &CapsuleCollider::height, "Length from end to end, at least twice the radius");
    c.field("direction", &CapsuleCollider::direction, "The local axis it lies along: X, Y or Z");
}

}  // namespace ld
