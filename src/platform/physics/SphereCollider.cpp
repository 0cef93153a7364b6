/*
 * Describes a ball collider by its radius and registers its fields.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/Registry.h"

namespace ld {

Collider::Shape SphereCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Sphere;
    // Passed on unscaled: a radius of 0.5 stays 0.5 here, whatever the object's scale.
    s.radius = radius;
    return s;
}

LD_COMPONENT(SphereCollider, c) {
    c.help("A ball collision shape");
    c.field("isTrigger", &SphereCollider::is_trigger, "Reports what enters and leaves instead of colliding");
    c.field("center", &SphereCollider::center, "Centre in the object's local space");
    c.field("radius", &SphereCollider::radius, "Radius, before the object's largest scale");
}

}  // namespace ld
