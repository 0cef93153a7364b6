/*
 * Turns Joint components into Bullet hinge and cone-twist constraints and keeps them matched to
 * the bodies they tie. Registering a joint only stores a Link; before_step decides each step
 * whether that link should act, drops a constraint whose bodies have changed, and has build make a
 * new one. Removing a body drops the constraint but keeps the Link, so it can act again later.
 * PhysicsWorld supplies the body entries, and in turn asks for linked bodies when it wakes one.
 */
#include "platform/physics/detail/Joints.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace ld::detail {

struct Joints::Link {
    Ref<Joint> joint;
    // The plain address identifies the joint in add and remove; the Ref tells before_step when the
    // joint is gone.
    const Joint* key = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    const btRigidBody* a = nullptr;
    const btRigidBody* b = nullptr;  // none: the world
    // Build counts of both bodies when the constraint was made. A rebuild keeps the same
    // btRigidBody, so the pointers alone would not show that its centre of mass moved.
    uint32_t builds_a = 0, builds_b = 0;
};

namespace {
float radians(float degrees) {
    return degrees * (SIMD_PI / 180.0f);
}
}  // namespace

Joints::Joints(PhysicsWorld& world, btDiscreteDynamicsWorld& dynamics) : world_(world), dynamics_(dynamics) {}

Joints::~Joints() {
    for (auto& l : links_) drop(*l);
}

// Removes from the swing axis its part along X, then completes a right-handed basis. Axis (2,0,0)
// with swing axis (1,1,0) gives X (1,0,0), Y (0,1,0), Z (0,0,1). A zero axis gives the identity.
Quat Joints::frame_basis(Vec3 axis, Vec3 swing_axis) {
    const Vec3 x = normalized_or_zero(axis);
    if (glm::length(x) < 0.5f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    Vec3 y = swing_axis - x * glm::dot(swing_axis, x);
    if (glm::length(y) < 1e-4f) {
        // Any direction across the axis will do.
        y = glm::cross(x, std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
        y = glm::cross(y, x);
    }
    y = glm::normalize(y);
    const Vec3 z = glm::cross(x, y);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

void Joints::add(Joint& joint) {
    for (auto& l : links_)
        if (l->key == &joint) return;
    auto l = std::make_unique<Link>();
    l->joint = Ref<Joint>(&joint);
    l->key = &joint;
    links_.push_back(std::move(l));
}

void Joints::remove(Joint& joint) {
    for (auto it = links_.begin(); it != links_.end(); ++it) {
        if ((*it)->key != &joint) continue;
        drop(**it);
        links_.erase(it);
        return;
    }
}

void Joints::body_removed(const btRigidBody* body) {
    for (auto& l : links_)
        if (l->constraint && (l->a == body || l->b == body)) drop(*l);
}

void Joints::linked_to(const btRigidBody* body, std::vector<const btRigidBody*>& out) const {
    for (const auto& l : links_) {
        if (!l->constraint || !l->b) continue;
        if (l->a == body) out.push_back(l->b);
        if (l->b == body) out.push_back(l->a);
    }
}

void Joints::drop(Link& link) {
    if (!link.constraint) return;
    // The dynamics world holds a plain pointer, so the constraint leaves it before being freed.
    dynamics_.removeConstraint(link.constraint.get());
    link.constraint.reset();
    link.a = link.b = nullptr;
}

size_t Joints::acting() const {
    return static_cast<size_t>(std::count_if(links_.begin(), links_.end(),
                                             [](const auto& l) { return l->constraint != nullptr; }));
}

void Joints::before_step() {
    for (size_t i = 0; i < links_.size();) {
        Link& link = *links_[i];
        Joint* j = link.joint.get();
        if (!j) {
            drop(link);
            links_.erase(links_.begin() + static_cast<long>(i));
            continue;
        }
        // Advanced only past links that stay; erasing moves the next link into this slot.
        ++i;
        Rigidbody* own = j->object().get_component<Rigidbody>();
        Rigidbody* other = j->connectedBody.get();
        BodyEntry* ea = own ? world_.body_entry(*own) : nullptr;
        BodyEntry* eb = other ? world_.body_entry(*other) : nullptr;
        if (!own)
            log_warn_once("joint-nobody:" + j->object().path(), j->object().path(), ": ", j->type_name(),
                          " has no Rigidbody on its object; it links nothing");
        const bool linked = ea && ea->in_world && j->rest_taken_ &&
                            (j->to_world_ || (eb && eb->in_world && eb != ea));
        // Two kinematic bodies are moved by whatever moves them; the link would only fight it.
        const bool wanted = linked && (!ea->kinematic || (eb && !eb->kinematic));
        if (link.constraint &&
            (!wanted || link.a != ea->body.get() || link.builds_a != ea->builds ||
             link.b != (eb ? eb->body.get() : nullptr) || (eb && link.builds_b != eb->builds)))
            drop(link);
        if (wanted && !link.constraint) build(link);
    }
}

// Expects before_step to have found both ends usable and no constraint in place: the first body's
// entry is used unchecked.
bool Joints::build(Link& link) {
    const Joint& j = *link.joint;
    BodyEntry* ea = world_.body_entry(*j.object().get_component<Rigidbody>());
    Rigidbody* other = j.connectedBody.get();
    BodyEntry* eb = other ? world_.body_entry(*other) : nullptr;
    const Joint::Limits lim = j.limits();

    btRigidBody& a = *ea->body;
    btRigidBody& b = eb ? *eb->body : btTypedConstraint::getFixedBody();
    const Quat basis = frame_basis(j.axis, lim.swing_axis);
    const btTransform frame_a = to_bt(j.world_anchor(), j.object().rotation() * basis);
    btTransform frame_b;
    if (eb) {
        const Object& o = other->object();
        frame_b = to_bt(o.position() + o.rotation() * j.rest_position_, o.rotation() * j.rest_rotation_);
    } else {
        frame_b = to_bt(j.rest_position_, j.rest_rotation_);
    }
    // Both frames are in world space so far. Bullet wants them relative to each body's centre of
    // mass, which may sit away from the object's origin.
    btTransform in_a = a.getCenterOfMassTransform().inverse() * frame_a;
    btTransform in_b = b.getCenterOfMassTransform().inverse() * frame_b;

    if (lim.kind == Joint::Limits::Kind::Hinge) {
        // Bullet turns a hinge about its frame's Z; ours turns about X.
        const btTransform turn(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
        // A quarter turn about Y carries Z (0,0,1) onto X (1,0,0), so the hinge's Z lies along our
        // axis.
        in_a = in_a * turn;
        in_b = in_b * turn;
        auto hinge = std::make_unique<btHingeConstraint>(a, b, in_a, in_b, false);
        if (lim.limited) hinge->setLimit(radians(lim.low), radians(lim.high), 0.9f, 0.3f, 1.0f);
        link.constraint = std::move(hinge);
    } else {
        auto cone = std::make_unique<btConeTwistConstraint>(a, b, in_a, in_b);
        // Bullet's first span swings about the frame's Z, the second about its Y (our swing axis).
        cone->setLimit(radians(std::max(lim.swing2, 0.0f)), radians(std::max(lim.swing1, 0.0f)),
                       radians(std::max(lim.twist, 0.0f)), 1.0f, 0.3f, 1.0f);
        link.constraint = std::move(cone);
    }
    // A limb's link holds firmly even when the limb swings into its limit at speed.
    link.constraint->setOverrideNumSolverIterations(20);
    // The second argument turns off collisions between the two linked bodies, hence the negation.
    dynamics_.addConstraint(link.constraint.get(), !j.enableCollision);
    // Recorded before the waking below, because waking a parked body asks linked_to, which reads
    // these pointers.
    link.a = &a;
    link.b = eb ? eb->body.get() : nullptr;
    link.builds_a = ea->builds;
    link.builds_b = eb ? eb->builds : 0;
    // Linked bodies move together: one at rest wakes (and leaves its rest) with the link.
    world_.wake(*ea);
    if (eb) world_.wake(*eb);
    return true;
}

}  // namespace ld::detail
