/*
 * Forwards casts, gravity and fixed steps to the Bullet world it owns, packing each cast's mask,
 * trigger choice and excluded object into one filter.
 */
#include "platform/physics/Physics.h"

#include "platform/core/World.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace ld {

Physics::Physics(World& world) : Service(world) {
    // Made in the body because gravity_ and trace_contacts_ are declared after impl_ and hold
    // their defaults only by now.
    impl_ = std::make_unique<detail::PhysicsWorld>(world, *this);
}

Physics::~Physics() = default;

RaycastHit Physics::raycast(Vec3 origin, Vec3 direction, float max_distance, LayerMask mask,
                            QueryTriggers triggers, const Object* self) {
    return impl_->raycast(origin, direction, max_distance, {mask, triggers == QueryTriggers::Collide, self});
}

RaycastHit Physics::linecast(Vec3 from, Vec3 to, LayerMask mask, QueryTriggers triggers, const Object* self) {
    // From (0, 0, 0) to (3, 4, 0) the direction goes on unnormalised as (3, 4, 0), with a reach of
    // 5.
    return impl_->raycast(from, to - from, glm::length(to - from),
                          {mask, triggers == QueryTriggers::Collide, self});
}

RaycastHit Physics::sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance, LayerMask mask,
                                QueryTriggers triggers, const Object* self) {
    return impl_->sphere_cast(origin, radius, direction, max_distance,
                              {mask, triggers == QueryTriggers::Collide, self});
}

void Physics::set_gravity(Vec3 g) {
    gravity_ = g;
    impl_->set_gravity(g);
}

void Physics::fixed_step() {
    impl_->step(world().time().fixed_delta());
}

void Physics::scene_unloaded() {
    // Goes through the setter so that gravity_ and the Bullet world change together.
    set_gravity(kDefaultGravity);
    trace_contacts_ = false;
}

}  // namespace ld
