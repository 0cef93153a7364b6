#pragma once
// Private to the engine's physics: the Bullet constraints behind the Joint components. The
// physics world calls before_step() after it has brought its bodies up to date, and
// body_removed() before it lets go of a Bullet body, so no constraint ever points at a body
// that is gone or was built again with a new centre of mass.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace ld {
class Joint;
}

namespace ld::detail {

class PhysicsWorld;

class Joints {
public:
    Joints(PhysicsWorld& world, btDiscreteDynamicsWorld& dynamics);
    ~Joints();
    Joints(const Joints&) = delete;
    Joints& operator=(const Joints&) = delete;

    // The joint frame in its object's space: X along `axis`, Y towards `swing_axis`.
    static Quat frame_basis(Vec3 axis, Vec3 swing_axis);

    void add(Joint& joint);
    void remove(Joint& joint);
    void body_removed(const btRigidBody* body);
    void before_step();
    // The bodies that acting links tie to `body` (they wake with it).
    void linked_to(const btRigidBody* body, std::vector<const btRigidBody*>& out) const;

    // Constraints acting now (for tests and the inspector).
    size_t acting() const;

private:
    struct Link;
    void drop(Link& link);
    bool build(Link& link);

    PhysicsWorld& world_;
    btDiscreteDynamicsWorld& dynamics_;
    std::vector<std::unique_ptr<Link>> links_;
};

}  // namespace ld::detail
