/*
 * Describes a box for the physics world to build and registers its editable fields, inherited ones
 * included.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Registry.h"

namespace ld {

Collider::Shape BoxCollider::shape() const {
    // Members left at their defaults still count when two shapes are compared.
    Shape s;
    s.kind = Shape::Kind::Box;
    s.size = size;
    return s;
}

LD_COMPONENT(BoxCollider, c) {
    c.help("A box collision shape");
    c.field("isTrigger", &BoxCollider::is_trigger, "Reports what enters and leaves instead of colliding");
    c.field("center", &BoxCollider::center, "Centre in the object's local space");
    c.field("size", &BoxCollider::size, "Size along the local axes, before the object's scale");
}

}  // namespace ld
