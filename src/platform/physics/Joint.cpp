/*
 * Turns a joint's fields into what the physics world needs to build the link. Waking records the
 * joint's frame as the other body, or the world, sees it, and that pose is the zero the limits
 * count from. Enabling and disabling then add the joint to the physics world's set and take it
 * out, while limits() passes on the angles in degrees.
 */
#include "platform/physics/Joint.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/Joints.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace ld {

Vec3 Joint::world_anchor() const {
    return object().transform_point(anchor);
}

void Joint::awake() {
    // The virtual limits() lets a cone-twist joint supply its own swingAxis here; a hinge leaves
    // the Y default of Limits.
    const Quat frame = object().rotation() * detail::Joints::frame_basis(axis, limits().swing_axis);
    const Vec3 at = world_anchor();
    if (const Rigidbody* other = connectedBody.get()) {
        const Object& o = other->object();
        const Quat inv = glm::inverse(o.rotation());
        // Undoes the other object's position and rotation but not its scale, so the result stays
        // in world units. With that object at (1, 0, 0), turned 90 degrees about Z, an anchor at
        // (1, 2, 0) is offset by (0, 2, 0) and stored as (2, 0, 0).
        rest_position_ = inv * (at - o.position());
        rest_rotation_ = glm::normalize(inv * frame);
    } else {
        rest_position_ = at;
        rest_rotation_ = frame;
    }
    // Kept as a flag because a reference that empties later would look the same as one never set.
    to_world_ = !connectedBody;
    rest_taken_ = true;
}

void Joint::on_enable() {
    if (detail::Joints* j = world().service<Physics>().impl().joints()) j->add(*this);
}

void Joint::on_disable() {
    // Either lookup may give null, and then there is nothing to leave.
    if (auto* p = world().find_service<Physics>())
        if (detail::Joints* j = p->impl().joints()) j->remove(*this);
}

Joint::Limits HingeJoint::limits() const {
    Limits l;
    l.kind = Limits::Kind::Hinge;
    // The angles are copied even when useLimits is off, so `limited` must be tested before they
    // are used.
    l.limited = useLimits;
    l.low = minAngle;
    l.high = maxAngle;
    return l;
}

Joint::Limits ConeTwistJoint::limits() const {
    Limits l;
    l.kind = Limits::Kind::ConeTwist;
    l.swing_axis = swingAxis;
    l.swing1 = swing1Limit;
    l.swing2 = swing2Limit;
    l.twist = twistLimit;
    return l;
}

// Registers no fields: each concrete joint lists the shared ones itself.
LD_COMPONENT(Joint, c) {
    c.help("Links this object's body to another body (a hinge or a cone-twist joint)");
}

LD_COMPONENT(HingeJoint, c) {
    c.help("Links this object's body to another that it turns against about one axis: an elbow, a knee");
    c.field("connectedBody", &HingeJoint::connectedBody, "The body it is linked to; none: the world");
    c.field("anchor", &HingeJoint::anchor, "The pivot, in this object's local space");
    c.field("axis", &HingeJoint::axis, "The axis it turns about, in this object's local space");
    c.field("enableCollision", &HingeJoint::enableCollision, "The two linked bodies collide with each other");
    c.field("useLimits", &HingeJoint::useLimits, "Turns only between minAngle and maxAngle");
    c.field("minAngle", &HingeJoint::minAngle, "Degrees from the rest pose, the least");
    c.field("maxAngle", &HingeJoint::maxAngle, "Degrees from the rest pose, the most");
}

LD_COMPONENT(ConeTwistJoint, c) {
    c.help("Links this object's body to another within a cone of swing and a little twist: a shoulder, a hip");
    c.field("connectedBody", &ConeTwistJoint::connectedBody, "The body it is linked to; none: the world");
    c.field("anchor", &ConeTwistJoint::anchor, "The pivot, in this object's local space");
    c.field("axis", &ConeTwistJoint::axis, "The twist axis (the limb's length), in this object's local space");
    c.field("enableCollision", &ConeTwistJoint::enableCollision, "The two linked bodies collide with each other");
    c.field("swingAxis", &ConeTwistJoint::swingAxis, "The first swing's axis, across the twist axis");
    c.field("swing1Limit", &ConeTwistJoint::swing1Limit, "Degrees of swing about swingAxis");
    c.field("swing2Limit", &ConeTwistJoint::swing2Limit, "Degrees of swing about the third axis");
    c.field("twistLimit", &ConeTwistJoint::twistLimit, "Degrees of twist about the axis, either way");
}

}  // namespace ld
