#pragma once
#include <vector>

#include "platform/core/Math.h"

namespace ld {

class Collider;
class Object;
class Rigidbody;

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};        // from the other collider towards this one
    float separation = 0.0f;  // negative while the two overlap
};

// A contact as one side sees it: `object`, `collider` and `body` are the other side's. `object`
// is the object of the other's body when it has one (a projectile's root), else its collider's.
struct Collision {
    Object* object = nullptr;
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;
    Collider* this_collider = nullptr;
    std::vector<ContactPoint> contacts;  // empty when the contact ends
    Vec3 relative_velocity{0.0f};        // the other's velocity minus this one's, before the step
};

// Components that implement these hear of contacts of the colliders on their object (and, for a
// body, on its children). They run after the physics step; destroying things in them is safe.
class CollisionHandler {
public:
    virtual ~CollisionHandler() = default;
    virtual void on_collision_enter(const Collision&) {}
    virtual void on_collision_exit(const Collision&) {}
};

class TriggerHandler {
public:
    virtual ~TriggerHandler() = default;
    virtual void on_trigger_enter(Collider& /*other*/) {}
    // Once per physics step while the two overlap.
    virtual void on_trigger_stay(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
};

}  // namespace ld
