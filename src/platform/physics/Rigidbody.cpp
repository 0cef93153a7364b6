/*
 * Bridges a body component and its Bullet counterpart. Velocity setters drop non-finite input,
 * then keep a copy here; the getters read Bullet while a live body exists and fall back to the
 * copy otherwise. Velocities are written to a live, non-kinematic body straight away, while forces
 * and torques are summed per mode and the physics world is told that they are pending. Enabling
 * adds the body to that world, and disabling saves its velocities before removing it.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/PhysicsWorld.h"

LD_ENUM_NAMES(ld::CollisionDetection, "Discrete", "Continuous");

namespace ld {

namespace {
// Infinities fail this test as well as NaN.
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A velocity or force that is not a number (a bug elsewhere) is dropped, once loudly.
bool usable(const Rigidbody& rb, Vec3 v, const char* what) {
    if (finite(v)) return true;
    // The key joins the object's path and the method name, so one method's warning does not
    // silence another's.
    log_warn_once(std::string("rb-nan:") + rb.object().path() + what, rb.object().path(), ": Rigidbody.",
                  what, " given a value that is not a number; ignored");
    return false;
}

// Looks the service up with find_service and returns null when there is none, which lets the
// getters fall back to stored values.
btRigidBody* live_body(const Rigidbody& rb) {
    auto* p = rb.world().find_service<Physics>();
    return p ? p->impl().bullet_body(rb) : nullptr;
}
}  // namespace

void Rigidbody::on_enable() {
    world().service<Physics>().impl().add_body(*this);
}

void Rigidbody::on_disable() {
    // Saved before remove_body, since velocity() and angular_velocity() return these copies once
    // there is no live body.
    if (btRigidBody* b = live_body(*this)) {
        velocity_ = detail::to_vec(b->getLinearVelocity());
        angular_velocity_ = detail::to_vec(b->getAngularVelocity());
    }
    if (auto* p = world().find_service<Physics>()) p->impl().remove_body(*this);
}

void Rigidbody::set_kinematic(bool kinematic) {
    if (is_kinematic == kinematic) return;
    is_kinematic = kinematic;
    // Without an entry only the field changes.
    if (entry_) world().service<Physics>().impl().refresh(*entry_);
}

void Rigidbody::set_collision_detection(CollisionDetection mode) {
    if (collision_detection == mode) return;
    collision_detection = mode;
    if (entry_) world().service<Physics>().impl().refresh(*entry_);
}

Vec3 Rigidbody::velocity() const {
    if (btRigidBody* b = live_body(*this)) return detail::to_vec(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::set_velocity(Vec3 v) {
    if (!usable(*this, v, "set_velocity")) return;
    // Stored before the body check, so a velocity set before the body exists is not lost.
    velocity_ = v;
    if (btRigidBody* b = live_body(*this); b && !is_kinematic) {
        world().service<Physics>().impl().wake(*entry_);
        b->setLinearVelocity(detail::to_bt(v));
        // Bullet does not wake a sleeping body when its velocity is set, so it is activated here.
        b->activate(true);
    }
}

Vec3 Rigidbody::angular_velocity() const {
    if (btRigidBody* b = live_body(*this)) return detail::to_vec(b->getAngularVelocity());
    return angular_velocity_;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    if (!usable(*this, w, "set_angular_velocity")) return;
    angular_velocity_ = w;
    if (btRigidBody* b = live_body(*this); b && !is_kinematic) {
        world().service<Physics>().impl().wake(*entry_);
        b->setAngularVelocity(detail::to_bt(w));
        b->activate(true);
    }
}

namespace {
// The four targets share one type, so a caller that swaps two of them still compiles; keep the
// order force, impulse, acceleration, velocity change. Repeated calls add up: forces (1, 0, 0) and
// (2, 0, 0) leave (3, 0, 0).
void add_to(Vec3 v, ForceMode mode, Vec3& force, Vec3& impulse, Vec3& acceleration, Vec3& velocity_change) {
    switch (mode) {
        case ForceMode::Force:
            force += v;
            break;
        case ForceMode::Impulse:
            impulse += v;
            break;
        case ForceMode::Acceleration:
            acceleration += v;
            break;
        case ForceMode::VelocityChange:
            velocity_change += v;
            break;
    }
}
}  // namespace

void Rigidbody::add_force(Vec3 force, ForceMode mode) {
    if (!usable(*this, force, "add_force")) return;
    Pending& p = pending_linear_;
    add_to(force, mode, p.force, p.impulse, p.acceleration, p.velocity_change);
    p.any = true;
    // With no entry there is nothing to notify, and the sum stays in pending_linear_.
    if (entry_) world().service<Physics>().impl().note_pending(*entry_);
}

void Rigidbody::add_torque(Vec3 torque, ForceMode mode) {
    if (!usable(*this, torque, "add_torque")) return;
    Pending& p = pending_angular_;
    add_to(torque, mode, p.force, p.impulse, p.acceleration, p.velocity_change);
    p.any = true;
    if (entry_) world().service<Physics>().impl().note_pending(*entry_);
}

void Rigidbody::add_force_at_position(Vec3 force, Vec3 point, ForceMode mode) {
    // Both vectors are checked before add_force, or a bad point would leave the push without its
    // turn.
    if (!usable(*this, force, "add_force_at_position") || !usable(*this, point, "add_force_at_position"))
        return;
    add_force(force, mode);
    const Vec3 arm = point - world_center_of_mass();
    // The turning part of a mass-free push is the push the body's mass would need.
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Impulse:
            add_torque(glm::cross(arm, force), mode);
            break;
        case ForceMode::Acceleration:
            // With mass 2, arm (1, 0, 0) and acceleration (0, 0, 3), the torque is (1, 0, 0) × (0,
            // 0, 6) = (0, -6, 0).
            add_torque(glm::cross(arm, force * mass), ForceMode::Force);
            break;
        case ForceMode::VelocityChange:
            add_torque(glm::cross(arm, force * mass), ForceMode::Impulse);
            break;
    }
}

Vec3 Rigidbody::world_center_of_mass() const {
    if (btRigidBody* b = live_body(*this)) return detail::to_vec(b->getCenterOfMassPosition());
    // Without a body the object's position stands in, so collider offsets are not counted.
    return object().position();
}

bool Rigidbody::is_sleeping() const {
    btRigidBody* b = live_body(*this);
    // A kinematic body, or one with no live Bullet body, does not count as sleeping.
    return b && !is_kinematic && !b->isActive();
}

void Rigidbody::wake_up() {
    if (entry_) world().service<Physics>().impl().wake(*entry_);
}

LD_COMPONENT(Rigidbody, c) {
    c.help("A physics body: falls, is pushed and bounces, or (kinematic) is moved by code and pushes others");
    c.field("mass", &Rigidbody::mass, "Mass in kilograms");
    c.field("drag", &Rigidbody::drag, "Slowing of its motion per second (0: none)");
    c.field("angularDrag", &Rigidbody::angular_drag, "Slowing of its turning per second");
    c.field("useGravity", &Rigidbody::use_gravity, "Falls under the world's gravity");
    // Registered by member pointer, so a write through it skips set_kinematic and its immediate
    // refresh.
    c.field("isKinematic", &Rigidbody::is_kinematic,
            "Moved only by code or animation; pushes dynamic bodies");
    c.field("collisionDetection", &Rigidbody::collision_detection,
            "Discrete, or Continuous for fast small bodies that must not pass through walls");
    c.field("freezeRotation", &Rigidbody::freeze_rotation, "Never turns by itself");
    c.field("friction", &Rigidbody::friction, "Grip on surfaces (times theirs, 0.5 for fixed ones)");
    c.field("rollingFriction", &Rigidbody::rolling_friction, "How hard a round shape rolls (0: freely)");
    c.field("sleepVelocity", &Rigidbody::sleep_velocity, "Slower than this (m/s) for 2 s, it rests");
    c.field("sleepAngularVelocity", &Rigidbody::sleep_angular_velocity,
            "Turning slower than this (rad/s) for 2 s, it rests");
}

}  // namespace ld
