#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace ld {

class Rigidbody;
namespace detail {
class Joints;
}

// Links the body on this object to `connectedBody` (or to the world, without one) at `anchor`, so
// that the two move as one linked figure: a rag-doll's limbs. The frames of the link are taken
// from where the objects stand when the joint wakes, so the limits count from that rest pose. The
// link acts while at least one of the two bodies is dynamic; two kinematic bodies are left to
// whatever moves them.
class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0.0f};         // in this object's local space
    Vec3 axis{1.0f, 0.0f, 0.0f};  // in this object's local space: the hinge's axis, the twist axis
    bool enableCollision = false;  // the two linked bodies collide with each other

    // What the physics world builds for it.
    struct Limits {
        enum class Kind { Hinge, ConeTwist } kind = Kind::Hinge;
        Vec3 swing_axis{0.0f, 1.0f, 0.0f};  // cone-twist: the first swing's axis
        bool limited = false;               // hinge: the angle is limited
        float low = 0.0f, high = 0.0f;      // hinge: degrees about the axis from the rest pose
        float swing1 = 0.0f, swing2 = 0.0f;  // cone-twist: degrees of swing about and across swing_axis
        float twist = 0.0f;                  // cone-twist: degrees of twist either way
    };
    virtual Limits limits() const = 0;

    // The joint's frame (origin at the anchor, X along the axis) in world space, now.
    Vec3 world_anchor() const;

    void awake() override;
    void on_enable() override;
    void on_disable() override;

protected:
    Joint() = default;

private:
    friend class detail::Joints;
    // The joint's frame as the connected body's object (or the world) saw it at rest.
    Vec3 rest_position_{0.0f};
    Quat rest_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool rest_taken_ = false;
    bool to_world_ = false;  // no body was named: the link holds it to the world
};

// Turns about one axis, between two angles when limited: an elbow, a knee.
class HingeJoint : public Joint {
public:
    bool useLimits = true;
    float minAngle = -90.0f;  // degrees
    float maxAngle = 0.0f;

    Limits limits() const override;
};

// Swings within a cone and twists a little about its axis: a shoulder, a hip, the neck.
class ConeTwistJoint : public Joint {
public:
    Vec3 swingAxis{0.0f, 1.0f, 0.0f};  // in this object's local space, across `axis`
    float swing1Limit = 45.0f;  // degrees of swing about swingAxis
    float swing2Limit = 45.0f;  // degrees of swing about the third axis
    float twistLimit = 20.0f;   // degrees of twist about `axis`, either way

    Limits limits() const override;
};

}  // namespace ld
