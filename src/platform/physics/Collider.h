#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ld {

class Mesh;
class Rigidbody;
namespace detail {
struct ColliderEntry;
class PhysicsWorld;
}  // namespace detail

// A collision shape on a scene object. It collides while it is enabled and its object is active;
// a trigger only reports what enters, stays in and leaves it. A collider moves with the nearest
// Rigidbody on its object or a parent; without one it is part of the fixed world (and may still be
// moved by code or animation, like a door or the bat's hit box). Enabling, disabling and moving
// count at once; changes to the fields count from the next physics step (those of a collider at
// rest among more than 64 within 16 steps: what stands still is read in turn).
class Collider : public Component {
public:
    bool is_trigger = false;
    Vec3 center{0.0f};  // in the object's local space

    // What the physics world builds; the derived classes fill in their own part.
    struct Shape {
        enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh, Controller };
        Kind kind = Kind::Box;
        Vec3 size{1.0f};             // box
        float radius = 0.5f;         // sphere, capsule, controller
        float height = 2.0f;         // capsule, controller: end to end
        int axis = 1;                // capsule: 0 = X, 1 = Y, 2 = Z
        const Mesh* mesh = nullptr;  // kept alive by the collider
        uint64_t mesh_version = 0;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    virtual Shape shape() const = 0;

    // The body this collider moves with, or none: the nearest enabled Rigidbody on its object or a
    // parent. A character capsule never belongs to a body.
    Rigidbody* attached_body() const;

    // The collider's centre in world space.
    Vec3 world_center() const;

    void on_enable() override;
    void on_disable() override;

    // Engine side: the physics world's record of it, while it is registered.
    detail::ColliderEntry* physics_entry() const noexcept { return entry_; }

protected:
    Collider() = default;
    virtual bool joins_bodies() const { return true; }

private:
    friend class detail::PhysicsWorld;
    detail::ColliderEntry* entry_ = nullptr;
};

}  // namespace ld
