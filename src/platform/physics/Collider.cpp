/*
 * Ties a collider's enabled state to its registration with the physics world, and finds the body
 * it moves with by climbing the object tree.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace ld {

Rigidbody* Collider::attached_body() const {
    if (!joins_bodies()) return nullptr;
    // Starts at the collider's own object, so the nearest body wins; a disabled one is passed over
    // and the climb goes on.
    for (const Object* o = &object(); o; o = o->parent())
        for (Rigidbody* rb : o->get_components<Rigidbody>())
            if (rb->enabled()) return rb;
    return nullptr;
}

Vec3 Collider::world_center() const {
    return object().transform_point(center);
}

void Collider::on_enable() {
    world().service<Physics>().impl().add_collider(*this);
}

void Collider::on_disable() {
    if (auto* p = world().find_service<Physics>()) p->impl().remove_collider(*this);
}

LD_COMPONENT(Collider, c) {
    c.help("A collision shape (box, sphere, capsule, mesh or the character capsule)");
}

}  // namespace ld
