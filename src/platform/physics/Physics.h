#pragma once
#include <limits>
#include <memory>

#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Service.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace ld {

namespace detail {
class PhysicsWorld;
}

// Whether a cast stops at trigger shapes.
enum class QueryTriggers { Collide, Ignore };

// What a cast hit. Reads as no hit when nothing was hit, or once what it hit is destroyed.
struct RaycastHit {
    Ref<Object> object;  // the hit collider's object
    Ref<Collider> collider;
    Ref<Rigidbody> body;  // the hit collider's body, or none
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;  // from the origin along the direction (a sphere's centre, for sphere casts)

    explicit operator bool() const { return collider.get() != nullptr; }
};

// The physics world of a scene: bodies, colliders, the character capsule, casts, and the contact
// and trigger callbacks. One fixed step each 0.02 s of game time, after the components' own fixed
// steps; the callbacks of a step run after it.
class Physics : public Service {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    explicit Physics(World& world);
    ~Physics() override;

    // A cast never sees the body that asks: a component casting for its object passes it as `self`,
    // and neither that object's colliders nor those of anything below it (the camera, what it
    // carries, a rag-doll's limbs) are hit, wherever the cast starts. Bullet is not even asked to
    // test them.
    //
    // A ray cast ignores the collider it starts in. Hits trigger shapes unless told otherwise.
    RaycastHit raycast(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
                       LayerMask mask = layers::default_raycast(),
                       QueryTriggers triggers = QueryTriggers::Collide, const Object* self = nullptr);
    RaycastHit linecast(Vec3 from, Vec3 to, LayerMask mask = layers::default_raycast(),
                        QueryTriggers triggers = QueryTriggers::Collide, const Object* self = nullptr);
    // A ball moved along a ray; what it overlaps at its start is not hit.
    RaycastHit sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance = kInfinity,
                           LayerMask mask = layers::default_raycast(),
                           QueryTriggers triggers = QueryTriggers::Collide, const Object* self = nullptr);

    Vec3 gravity() const noexcept { return gravity_; }
    void set_gravity(Vec3 g);

    // Trace events for every contact and trigger; off by default, also when the trace is on.
    bool trace_contacts() const noexcept { return trace_contacts_; }
    void set_trace_contacts(bool on) noexcept { trace_contacts_ = on; }

    void fixed_step() override;
    // A scene's PhysicsSettings last only as long as the scene.
    void scene_unloaded() override;

    // Engine side: the Bullet world behind this service.
    detail::PhysicsWorld& impl() noexcept { return *impl_; }

private:
    std::unique_ptr<detail::PhysicsWorld> impl_;
    static constexpr Vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
    Vec3 gravity_ = kDefaultGravity;
    bool trace_contacts_ = false;
};

}  // namespace ld
