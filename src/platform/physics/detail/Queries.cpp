// Casts against the Bullet world, and the sweeps the character capsule moves by.
#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace ld::detail {

namespace {

// Far enough for a house; Bullet's fractions lose precision over longer casts.
constexpr float kMaxCastDistance = 1000.0f;
// A cast hit this close to its start began inside the shape.
constexpr float kStartFraction = 1e-6f;

// A null self excludes nothing. Otherwise the object itself and everything below it in the
// hierarchy count as self.
bool is_self(const Object& o, const Object* self) {
    return self && (&o == self || o.is_descendant_of(*self));
}

// The full test for one collider. RayCallback and the filtered sweeps run it on the shape that was
// hit, because one Bullet body can carry colliders that differ in layer and trigger flag. An entry
// that is null, or whose collider has no physics entry, is refused before its owner is read.
bool accepts(const ColliderEntry* c, const PhysicsWorld::QueryFilter& f) {
    if (!c || !c->collider->physics_entry()) return false;
    if (c->built_trigger && !f.triggers) return false;
    return f.mask.contains(c->owner->layer()) && !is_self(*c->owner, f.self);
}

RaycastHit make_hit(ColliderEntry& c, Vec3 point, Vec3 normal, float distance) {
    RaycastHit h;
    h.collider = Ref<Collider>(c.collider);
    h.object = Ref<Object>(&c.collider->object());
    h.body = Ref<Rigidbody>(c.collider->attached_body());
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    return h;
}

// Quick rejections by Bullet object before any shape is tested.
bool wanted_object(const btCollisionObject* o, const PhysicsWorld::QueryFilter& f) {
    // The user index says which type the user pointer has, so it must be read before either cast
    // below.
    const auto kind = static_cast<ProxyKind>(o->getUserIndex());
    if (kind == ProxyKind::Body) {
        // Its shapes are judged one by one as they are hit; a body below the asker not at all.
        const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        // Layer and trigger flag are left unchecked here because they belong to the children. A
        // body without children has no collider to report.
        return !b->children.empty() && !is_self(b->rb->object(), f.self);
    }
    const auto* c = static_cast<const ColliderEntry*>(o->getUserPointer());
    return accepts(c, f);
}

// Keeps the nearest accepted ray hit. needsCollision drops whole objects cheaply, then
// addSingleResult judges the collider that was really hit. A null entry after the cast means
// nothing was accepted.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld& world;
    PhysicsWorld::QueryFilter filter;
    ColliderEntry* entry = nullptr;
    btVector3 normal{0, 0, 0};

    RayCallback(const PhysicsWorld& w, PhysicsWorld::QueryFilter f) : world(w), filter(f) {}

    bool needsCollision(btBroadphaseProxy* p) const override {
        // The base class compares collision groups and masks, so it must agree before the user
        // pointer is looked at.
        return RayResultCallback::needsCollision(p) &&
               wanted_object(static_cast<const btCollisionObject*>(p->m_clientObject), filter);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // For a compound shape Bullet puts the child's index in m_triangleIndex, and for a mesh
        // the triangle's. Without shape info, -1 is passed on.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* c = world.collider_of(r.m_collisionObject, index);
        // A ray that starts inside a shape does not hit it.
        if (!accepts(c, filter) || r.m_hitFraction <= kStartFraction) return m_closestHitFraction;
        // Returning the lowered fraction makes Bullet cut off what lies beyond it: after a hit at
        // 0.4, one at 0.7 no longer matters. The refusal above returns the old limit instead, so a
        // refused shape hides nothing behind it.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        entry = c;
        normal = normal_in_world ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Nearest-hit callback for moving shapes, with two modes. With controller null it follows filter,
// as RayCallback does. With controller set, filter is not consulted, and both controller and
// direction must be filled in before the sweep starts.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld& world;
    PhysicsWorld::QueryFilter filter;
    ColliderEntry* entry = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    // The capsule's own sweeps: not itself, not what it carries, no triggers, and only surfaces that
    // face the motion (it may slide out of what it already touches).
    const ColliderEntry* controller = nullptr;
    btVector3 direction{0, 0, 0};

    SweepCallback(const PhysicsWorld& w, PhysicsWorld::QueryFilter f) : world(w), filter(f) {}

    // Call this only with controller set and c not null, as both are dereferenced. Other colliders
    // on the capsule's own object are skipped along with those below it.
    bool skip_for_controller(const ColliderEntry* c) const {
        return c == controller || c->built_trigger ||
               &c->collider->object() == &controller->collider->object() ||
               c->collider->object().is_descendant_of(controller->collider->object());
    }

    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!ConvexResultCallback::needsCollision(p)) return false;
        const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (!controller) return wanted_object(o, filter);
        if (o == controller->object.get()) return false;
        const auto kind = static_cast<ProxyKind>(o->getUserIndex());
        if (kind == ProxyKind::Trigger) return false;
        // A body passes as a whole if it has any children. addSingleResult then applies
        // skip_for_controller to the child that was hit.
        if (kind == ProxyKind::Body)
            return !static_cast<const BodyEntry*>(o->getUserPointer())->children.empty();
        return !skip_for_controller(static_cast<const ColliderEntry*>(o->getUserPointer()));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* c = world.collider_of(r.m_hitCollisionObject, index);
        const btVector3 n = normal_in_world
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (controller) {
            // Unlike the filtered branch, there is no kStartFraction test, so a surface touched at
            // the very start still stops the capsule if it faces the motion.
            if (!c || !c->collider->physics_entry() || skip_for_controller(c)) return m_closestHitFraction;
            // Walking along (1,0,0) over a floor with normal (0,1,0) gives 0, so the floor is
            // ignored; moving down onto it gives -1 and counts. The small negative limit keeps
            // rounding from turning a slide into a hit.
            if (n.dot(direction) > -1e-3f) return m_closestHitFraction;
        } else if (!accepts(c, filter) || r.m_hitFraction <= kStartFraction) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        entry = c;
        normal = n;
        point = r.m_hitPointLocal;  // Bullet gives this one in world space
        return r.m_hitFraction;
    }
};

}  // namespace

// Applies pending changes first, then casts. cast_ray is const and does not flush, so a direct
// call to it sees the world as it was last flushed.
RaycastHit PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance, QueryFilter filter) {
    flush();
    return cast_ray(origin, direction, max_distance, filter);
}

RaycastHit PhysicsWorld::cast_ray(Vec3 origin, Vec3 direction, float max_distance, QueryFilter filter) const {
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN also ends here, as do a zero direction and a
    // distance of 0 or less.
    if (!(len > 1e-9f) || !(max_distance > 0.0f)) return {};
    const Vec3 dir = direction / len;
    const float reach = std::min(max_distance, kMaxCastDistance);
    const btVector3 from = to_bt(origin), to = to_bt(origin + dir * reach);
    RayCallback cb(*this, filter);
    dynamics_->rayTest(from, to, cb);
    // Triggers are searched in their own tree with the same callback. It already holds the nearest
    // hit from the world, so a trigger replaces that hit only if it is closer.
    if (filter.triggers) cast_ray_at_triggers(from, to, cb);
    if (!cb.entry) return {};
    const float t = cb.m_closestHitFraction;
    // The fraction is a share of reach, not of max_distance. With max_distance 5000, reach is
    // 1000, and a fraction of 0.25 means 250.
    return make_hit(*cb.entry, origin + dir * (reach * t), glm::normalize(to_vec(cb.normal)), reach * t);
}

// Like raycast, but with a moving ball. The distance returned is how far the centre travels before
// contact, while the point is where the surfaces meet. Shapes the ball overlaps at the start are
// passed over through kStartFraction.
RaycastHit PhysicsWorld::sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance,
                                     QueryFilter filter) {
    const float len = glm::length(direction);
    if (!(len > 1e-9f) || !(max_distance > 0.0f) || !(radius > 0.0f)) return {};
    // Flushed after the argument checks, so a call that cannot hit anything changes nothing.
    flush();
    const Vec3 dir = direction / len;
    const float reach = std::min(max_distance, kMaxCastDistance);
    btSphereShape ball(radius);
    SweepCallback cb(*this, filter);
    const btTransform start(btQuaternion::getIdentity(), to_bt(origin));
    const btTransform end(btQuaternion::getIdentity(), to_bt(origin + dir * reach));
    dynamics_->convexSweepTest(&ball, start, end, cb);
    if (filter.triggers) sweep_at_triggers(ball, start, end, cb);
    if (!cb.entry) return {};
    const float t = cb.m_closestHitFraction;
    return make_hit(*cb.entry, to_vec(cb.point), glm::normalize(to_vec(cb.normal)), reach * t);
}

// Sweeps the upright capsule from the centre "from" and reports the first surface facing the
// motion. The direction is used as given, so it must have length 1 for distance to be in world
// units. There is no flush here.
PhysicsWorld::SweepHit PhysicsWorld::sweep_controller(ColliderEntry& self, Vec3 from, Vec3 direction,
                                                      float distance) {
    SweepHit out;
    if (!self.shape || !(distance > 0.0f)) return out;
    // The cast relies on the controller's shape being convex; build_shape makes a capsule for that
    // kind.
    const auto* shape = static_cast<const btConvexShape*>(self.shape->shape.get());
    SweepCallback cb(*this, QueryFilter{});
    cb.controller = &self;
    cb.direction = to_bt(direction);
    dynamics_->convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), to_bt(from)),
                               btTransform(btQuaternion::getIdentity(), to_bt(from + direction * distance)),
                               cb);
    if (!cb.entry) return out;
    out.hit = true;
    out.distance = distance * cb.m_closestHitFraction;
    out.point = to_vec(cb.point);
    out.normal = glm::normalize(to_vec(cb.normal));
    out.other = cb.entry;
    return out;
}

// Walks the trigger tree for leaves whose bounds the ray crosses, then tests each leaf's real
// shape. Results go into the caller's callback, so its closest fraction carries over from the main
// cast.
void PhysicsWorld::cast_ray_at_triggers(const btVector3& from, const btVector3& to,
                                       btCollisionWorld::RayResultCallback& cb) const {
    if (!trigger_tree_.m_root) return;
    struct Policy : btDbvt::ICollide {
        btTransform from, to;
        btCollisionWorld::RayResultCallback* cb;
        void Process(const btDbvtNode* leaf) override {
            // Each leaf's data must be a ColliderEntry that has a Bullet object. needsCollision is
            // not asked on this path; the accepts call in addSingleResult does the filtering.
            btCollisionObject& o = *static_cast<ColliderEntry*>(leaf->data)->object;
            btCollisionWorld::rayTestSingle(from, to, &o, o.getCollisionShape(), o.getWorldTransform(), *cb);
        }
    } policy;
    policy.from = btTransform(btQuaternion::getIdentity(), from);
    policy.to = btTransform(btQuaternion::getIdentity(), to);
    policy.cb = &cb;
    btDbvt::rayTest(trigger_tree_.m_root, from, to, policy);
}

// The sweep counterpart of cast_ray_at_triggers. The tree is searched with one box around the
// whole path, and objectQuerySingle then decides exactly, since a diagonal path fills little of
// its box.
void PhysicsWorld::sweep_at_triggers(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                     btCollisionWorld::ConvexResultCallback& cb) const {
    if (!trigger_tree_.m_root) return;
    struct Policy : btDbvt::ICollide {
        const btConvexShape* shape;
        btTransform from, to;
        btCollisionWorld::ConvexResultCallback* cb;
        void Process(const btDbvtNode* leaf) override {
            btCollisionObject& o = *static_cast<ColliderEntry*>(leaf->data)->object;
            btCollisionWorld::objectQuerySingle(shape, from, to, &o, o.getCollisionShape(), o.getWorldTransform(),
                                                *cb, 0.0f);
        }
    } policy;
    policy.shape = &shape;
    policy.from = from;
    policy.to = to;
    policy.cb = &cb;
    // The bounds of the whole sweep.
    btVector3 lo0, hi0, lo1, hi1;
    // A ball of radius 1 going from x = 0 to x = 10 gives bounds of -1 to 1 and 9 to 11, merged to
    // -1 to 11.
    shape.getAabb(from, lo0, hi0);
    shape.getAabb(to, lo1, hi1);
    lo0.setMin(lo1);
    hi0.setMax(hi1);
    trigger_tree_.collideTV(trigger_tree_.m_root, btDbvtVolume::FromMM(lo0, hi0), policy);
}

namespace {
// Adds up how far, and which way, each overlapping contact would push the capsule.
// depenetrate_controller divides sum by count, so both must cover the same contacts.
struct PushOut : btCollisionWorld::ContactResultCallback {
    const ColliderEntry& self;
    btVector3 sum{0, 0, 0};
    int count = 0;

    explicit PushOut(const ColliderEntry& s) : self(s) {}

    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!ContactResultCallback::needsCollision(p)) return false;
        const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (o == self.object.get()) return false;
        const auto kind = static_cast<ProxyKind>(o->getUserIndex());
        if (kind == ProxyKind::Trigger) return false;
        if (kind == ProxyKind::Body) {
            // Bodies that move by themselves make room; kinematic ones shove the capsule.
            const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
            return b->kinematic && !b->children.empty() &&
                   !b->rb->object().is_descendant_of(self.collider->object()) &&
                   &b->rb->object() != &self.collider->object();
        }
        const auto* c = static_cast<const ColliderEntry*>(o->getUserPointer());
        const Object& mine = self.collider->object();
        return &c->collider->object() != &mine && !c->collider->object().is_descendant_of(mine);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet's contact distance is negative while shapes overlap: -0.03 means 0.03 deep.
        // Contacts that barely touch are left out, as they would raise the count and weaken the
        // average.
        const float depth = -cp.getDistance();
        if (depth <= 1e-4f) return 0;
        // The normal points from the second object towards the first.
        const btVector3 towards_self =
            w0->getCollisionObject() == self.object.get() ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        sum += towards_self * depth;
        ++count;
        return 0;
    }
};
}  // namespace

// Moves the capsule's centre out of what it overlaps, in at most four passes. Averaging makes one
// pass fall short in a corner: two walls at right angles, one contact each and 0.1 deep, leave
// 0.05, then 0.025, 0.0125 and 0.00625. The Bullet object stays at the last centre tested, so the
// returned centre still has to be set through place_controller.
Vec3 PhysicsWorld::depenetrate_controller(ColliderEntry& self, Vec3 center) {
    if (!self.object) return center;
    for (int i = 0; i < 4; ++i) {
        // contactTest works out the object's bounds from this transform, so the broadphase bounds
        // need no update between passes.
        self.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
        PushOut cb(self);
        dynamics_->contactTest(self.object.get(), cb);
        // Also keeps the division below from dividing by zero.
        if (cb.count == 0) break;
        // The average of the pushes: a floor and a ceiling that both overlap cancel out rather
        // than throw the capsule through one of them.
        const Vec3 push = to_vec(cb.sum) / float(cb.count);
        if (glm::length(push) < 1e-4f) break;
        center += push;
    }
    return center;
}

namespace {
// Finds the first surface that a body's own motion runs into. Objects without contact response are
// ignored, since they would not stop the body. Only the sign of the dot product with motion
// matters, so motion need not have length 1.
struct SweptCallback : btCollisionWorld::ConvexResultCallback {
    const btRigidBody* me;
    btVector3 motion;
    btVector3 normal{0, 0, 0};
    SweptCallback(const btRigidBody* m, btVector3 d) : me(m), motion(d) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        return o != me && o->hasContactResponse() && ConvexResultCallback::needsCollision(p);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        const btVector3 n = normal_in_world
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(motion) >= 0) return m_closestHitFraction;  // moving away from it
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        return r.m_hitFraction;
    }
};
}  // namespace

// Keeps a fast body from passing through thin things: the path from "from" to its present centre
// is swept with a ball, and the body is pulled back to the first hit.
void PhysicsWorld::clamp_swept(BodyEntry& b, const btVector3& from) {
    btRigidBody& body = *b.body;
    const btVector3 to = body.getCenterOfMassPosition();
    const btVector3 motion = to - from;
    // Short moves skip the sweep. With min_extent 0.2, motion below 0.05 returns here, and longer
    // motion is swept with a ball of radius 0.08.
    if (motion.length() < 0.25f * b.min_extent) return;
    btSphereShape ball(0.4f * b.min_extent);
    SweptCallback cb(&body, motion);
    btTransform a = body.getWorldTransform(), z = a;
    a.setOrigin(from);
    dynamics_->convexSweepTest(&ball, a, z, cb);
    if (!cb.hasHit()) return;
    btTransform clamped = body.getWorldTransform();
    // Only the position is cut back; the rotation stays. A motion of 2 units hit at fraction 0.25
    // ends 0.5 from the start.
    clamped.setOrigin(from + motion * cb.m_closestHitFraction);
    body.setCenterOfMassTransform(clamped);
    // Stopped at the surface: what drove it into the surface is gone.
    const btVector3 v = body.getLinearVelocity();
    const btScalar into = v.dot(cb.normal);
    // Removes only the part of the velocity along the normal. With v = (3,-4,0) and normal
    // (0,1,0), into is -4 and (3,0,0) remains, so the body keeps sliding.
    if (into < 0) body.setLinearVelocity(v - cb.normal * into);
}

// Puts the capsule at a centre without sweeping or pushing.
void PhysicsWorld::place_controller(ColliderEntry& self, Vec3 center) {
    if (!self.object) return;
    self.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
    // Later casts find the capsule through its broadphase bounds, which setWorldTransform does not
    // update.
    dynamics_->updateSingleAabb(self.object.get());
    // Stores the version as it is now, so a transform write that belongs to this move must come
    // before the call.
    self.seen_version = self.collider->object().transform_version();
}

}  // namespace ld::detail
