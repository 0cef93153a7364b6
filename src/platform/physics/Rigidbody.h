#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ld {

namespace detail {
struct BodyEntry;
class PhysicsWorld;
}  // namespace detail

// How add_force reads its vector. Every mode acts at the next physics step, whichever step it was
// added in: Force as a push over that step (velocity change = force × step time ÷ mass),
// Acceleration likewise without the mass, Impulse at once (÷ mass), VelocityChange as given.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Discrete bodies can pass through thin walls at speed; continuous ones sweep their motion.
enum class CollisionDetection { Discrete, Continuous };

// A physics body: its object (and the colliders on it and its children) falls, is pushed and
// bounces. A kinematic body is moved only by code or animation and pushes dynamic bodies out of
// its way. Adding one at run time makes the object's existing colliders its own.
class Rigidbody : public Component {
public:
    float mass = 1.0f;           // kilograms
    float drag = 0.0f;           // linear damping per second
    float angular_drag = 0.05f;  // angular damping per second
    bool use_gravity = true;
    bool is_kinematic = false;
    CollisionDetection collision_detection = CollisionDetection::Discrete;
    bool freeze_rotation = false;
    // Grip against what it lies on (multiplied by the other surface's, 0.5 for the house's fixed
    // colliders), and the resistance of a round shape to rolling.
    float friction = 0.5f;
    float rolling_friction = 0.0f;
    // Slower than this, moving and turning, for two seconds, the body rests until something moves
    // it (Bullet's defaults; a rag-doll settles sooner with higher ones).
    float sleep_velocity = 0.8f;          // metres per second
    float sleep_angular_velocity = 1.0f;  // radians per second

    // Field changes apply at the next physics step (a body at rest among more than 64 within 16
    // steps, or when it wakes); these apply them at once.
    void set_kinematic(bool kinematic);
    void set_collision_detection(CollisionDetection mode);

    // Metres per second.
    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    // Radians per second about each world axis.
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 w);

    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // A force applied at a world point also turns the body.
    void add_force_at_position(Vec3 force, Vec3 point, ForceMode mode = ForceMode::Force);
    void add_impulse_at(Vec3 impulse, Vec3 point) {
        add_force_at_position(impulse, point, ForceMode::Impulse);
    }

    // The centre of mass in world space (the mass-weighted centre of its colliders).
    Vec3 world_center_of_mass() const;
    bool is_sleeping() const;
    void wake_up();

    void on_enable() override;
    void on_disable() override;

private:
    friend class detail::PhysicsWorld;
    detail::BodyEntry* entry_ = nullptr;
    // Kept until the body exists in the physics world, and added to it at each step.
    Vec3 velocity_{0.0f};
    Vec3 angular_velocity_{0.0f};
    struct Pending {
        Vec3 force{0.0f}, impulse{0.0f}, acceleration{0.0f}, velocity_change{0.0f};
        bool any = false;
    };
    Pending pending_linear_, pending_angular_;
};

}  // namespace ld
