#include "platform/physics/detail/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace ld::detail {

namespace {

// A kinematic body that jumps farther than this in one step was placed, not moved: it pushes
// nothing on the way.
constexpr float kTeleportDistance = 1.0f;
// A fixed collider that has not moved for this many steps settles again.
constexpr int kSettleSteps = 50;

// The two objects' bounds, grown by the contact margin, overlap now.
bool bounds_overlap(const btCollisionObject& a, const btCollisionObject& b) {
    btVector3 a0, a1, b0, b1;
    a.getCollisionShape()->getAabb(a.getWorldTransform(), a0, a1);
    b.getCollisionShape()->getAabb(b.getWorldTransform(), b0, b1);
    const btVector3 slack(kContactOffset, kContactOffset, kContactOffset);
    return TestAabbAgainstAabb2(a0 - slack, a1 + slack, b0, b1);
}

uint64_t pair_key(uint32_t a, uint32_t b) {
    return (uint64_t(a) << 32) | b;
}

int depth_of(const Object& o) {
    int d = 0;
    for (const Object* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

Vec3 abs_scale(const Object& o) {
    const Vec3 s = glm::abs(o.lossy_scale());
    return glm::max(s, Vec3(1e-4f));
}

// A position or rotation gone to infinity or NaN (a bug elsewhere) would poison Bullet's tree of
// bounds; such a placement is refused, once loudly.
bool usable(const Object& o) {
    const Vec3 p = o.position();
    const Quat q = o.rotation();
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) &&
        std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
        return true;
    log_warn_once("nan:" + o.path(), o.path(),
                  ": placed at a position that is not a number; physics keeps it where it was");
    return false;
}

bool near(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// Linear damping per step that matches `drag` per second: v ← v / (1 + drag × step).
float damping_for(float drag, float dt) {
    if (drag <= 0.0f) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

}  // namespace

struct PhysicsWorld::Filter : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world->pair_wanted(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

PhysicsWorld::PhysicsWorld(World& world, Physics& service) : world_(world), service_(service) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          config_.get());
    filter_ = std::make_unique<Filter>();
    filter_->world = this;
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    joints_ = std::make_unique<Joints>(*this, *dynamics_);
    set_gravity(service.gravity());
}

PhysicsWorld::~PhysicsWorld() {
    joints_.reset();
    for (auto& c : colliders_) {
        if (c->object) dynamics_->removeCollisionObject(c->object.get());
        c->collider->entry_ = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->in_world) dynamics_->removeRigidBody(b->body.get());
        b->rb->entry_ = nullptr;
    }
}

void PhysicsWorld::set_gravity(Vec3 g) {
    dynamics_->setGravity(to_bt(g));
}

// ---- Registration ---------------------------------------------------------------------------

void PhysicsWorld::add_collider(Collider& c) {
    if (c.entry_) return;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->owner = &c.object();
    e->id = next_id_++;
    c.entry_ = e.get();
    colliders_.push_back(std::move(e));
    any_dirty_ = true;
}

void PhysicsWorld::remove_collider(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e) return;
    unplace(*e);
    forget_pairs(e->id);
    c.entry_ = nullptr;
    std::erase_if(colliders_, [e](const auto& p) { return p.get() == e; });
}

void PhysicsWorld::add_body(Rigidbody& rb) {
    if (rb.entry_) return;
    auto b = std::make_unique<BodyEntry>();
    b->rb = &rb;
    b->id = next_id_++;
    b->depth = depth_of(rb.object());
    rb.entry_ = b.get();
    write_order_.push_back(b.get());
    bodies_.push_back(std::move(b));
    write_order_stale_ = true;
    // Colliders below it that belonged to a body further up, or to none, are its own now.
    for (Collider* c : rb.object().get_components_in_children<Collider>(true))
        if (c->entry_) c->entry_->dirty = true;
    any_dirty_ = true;
    if (world_.trace().on())
        world_.trace().emit("body", {{"object", rb.object().path()}, {"kinematic", rb.is_kinematic}});
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
    BodyEntry* b = rb.entry_;
    if (!b) return;
    if (b->body && joints_) joints_->body_removed(b->body.get());
    remove_from_world(*b);
    for (auto& c : colliders_) {
        if (c->body != b) continue;
        unplace(*c);
        c->dirty = true;
    }
    rb.entry_ = nullptr;
    std::erase(write_order_, b);
    std::erase_if(bodies_, [b](const auto& p) { return p.get() == b; });
    any_dirty_ = true;
}

void PhysicsWorld::unplace(ColliderEntry& c) {
    if (c.object) {
        dynamics_->removeCollisionObject(c.object.get());
        c.object.reset();
    }
    if (BodyEntry* b = c.body; b && c.child_index >= 0) {
        // Bullet swaps the last child into the gap; the list mirrors it until the body is rebuilt.
        const int i = c.child_index;
        if (b->compound && i < b->compound->getNumChildShapes()) b->compound->removeChildShapeByIndex(i);
        if (i < static_cast<int>(b->children.size())) {
            b->children[static_cast<size_t>(i)] = b->children.back();
            b->children.pop_back();
            if (i < static_cast<int>(b->children.size()))
                b->children[static_cast<size_t>(i)]->child_index = i;
        }
        b->dirty = true;
        any_dirty_ = true;
    }
    c.body = nullptr;
    c.child_index = -1;
}

void PhysicsWorld::forget_pairs(uint32_t id) {
    std::erase_if(pairs_, [id](const auto& kv) { return kv.second.a == id || kv.second.b == id; });
}

ColliderEntry* PhysicsWorld::find(uint32_t id) const {
    auto it = std::lower_bound(colliders_.begin(), colliders_.end(), id,
                               [](const auto& c, uint32_t v) { return c->id < v; });
    return it != colliders_.end() && (*it)->id == id ? it->get() : nullptr;
}

ColliderEntry* PhysicsWorld::collider_of(const btCollisionObject* o, int child_index) const {
    if (!o) return nullptr;
    if (static_cast<ProxyKind>(o->getUserIndex()) == ProxyKind::Body) {
        const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        if (!b || b->children.empty()) return nullptr;
        if (child_index >= 0 && child_index < static_cast<int>(b->children.size()))
            return b->children[static_cast<size_t>(child_index)];
        return b->children.size() == 1 ? b->children.front() : nullptr;
    }
    return static_cast<ColliderEntry*>(o->getUserPointer());
}

btRigidBody* PhysicsWorld::bullet_body(const Rigidbody& rb) const {
    return rb.entry_ && rb.entry_->in_world ? rb.entry_->body.get() : nullptr;
}

// ---- Which pairs Bullet looks at --------------------------------------------------------------

namespace {
struct ProxyInfo {
    ProxyKind kind;
    const BodyEntry* body = nullptr;  // a body, or the body a trigger moves with
    const ColliderEntry* collider = nullptr;
    const Object* object = nullptr;
};

ProxyInfo info_of(const btCollisionObject* o) {
    ProxyInfo i{static_cast<ProxyKind>(o->getUserIndex())};
    if (i.kind == ProxyKind::Body) {
        i.body = static_cast<const BodyEntry*>(o->getUserPointer());
        i.object = &i.body->rb->object();
    } else {
        i.collider = static_cast<const ColliderEntry*>(o->getUserPointer());
        i.body = i.collider->body;
        i.object = &i.collider->collider->object();
    }
    return i;
}

bool under(const Object& o, const Object& root) {
    return &o == &root || o.is_descendant_of(root);
}
}  // namespace

bool PhysicsWorld::pair_wanted(const btCollisionObject* a, const btCollisionObject* b) const {
    const ProxyInfo ia = info_of(a), ib = info_of(b);
    if (ia.kind == ProxyKind::Body && ia.body->children.empty()) return false;
    if (ib.kind == ProxyKind::Body && ib.body->children.empty()) return false;
    const bool mover_a = ia.kind == ProxyKind::Body || ia.kind == ProxyKind::Controller || ia.body;
    const bool mover_b = ib.kind == ProxyKind::Body || ib.kind == ProxyKind::Controller || ib.body;
    if (!mover_a && !mover_b) return false;
    if (ia.body && ia.body == ib.body) return false;
    const bool solid_a = ia.kind != ProxyKind::Trigger, solid_b = ib.kind != ProxyKind::Trigger;
    // Solid against solid matters only with a body: the capsule does its own sweeps.
    if (solid_a && solid_b && ia.kind != ProxyKind::Body && ib.kind != ProxyKind::Body) return false;
    if (ia.kind == ProxyKind::Controller && under(*ib.object, *ia.object)) return false;
    if (ib.kind == ProxyKind::Controller && under(*ia.object, *ib.object)) return false;
    return true;
}

// ---- Keeping Bullet in step with the scene ----------------------------------------------------

void PhysicsWorld::flush(bool fields) {
    if (fields || any_dirty_) {
        for (auto& c : colliders_) {
            ColliderEntry& e = *c;
            if (!e.dirty && fields) {
                const Collider& col = *e.collider;
                const Object& o = *e.owner;
                const bool trigger = col.is_trigger && e.built.kind != Collider::Shape::Kind::Controller;
                if (o.parent() != e.seen_parent || trigger != e.built_trigger || col.shape() != e.built)
                    e.dirty = true;
                else if (o.transform_version() != e.seen_version && abs_scale(o) != e.built_scale)
                    e.dirty = true;
            }
            if (e.dirty) resolve(e);
        }
        for (auto& b : bodies_) {
            if (fields) sync_fields(*b);
            if (b->dirty) rebuild_body(*b);
        }
        any_dirty_ = false;
    }
    for (auto& b : bodies_) sync_transform(*b);
    for (auto& c : colliders_)
        if (c->owner->transform_version() != c->seen_version) sync_transform(*c);
}

void PhysicsWorld::resolve(ColliderEntry& c) {
    Collider& col = *c.collider;
    const Collider::Shape s = col.shape();
    const bool controller = s.kind == Collider::Shape::Kind::Controller;
    const bool trigger = col.is_trigger && !controller;
    Rigidbody* rb = col.attached_body();
    BodyEntry* be = rb ? rb->entry_ : nullptr;
    const bool for_body = be && !trigger && !controller;
    const ProxyKind kind = controller ? ProxyKind::Controller
                           : trigger  ? ProxyKind::Trigger
                                      : ProxyKind::Fixed;
    const Vec3 scale = abs_scale(col.object());

    const bool rebuild = !c.shape || s != c.built || scale != c.built_scale || trigger != c.built_trigger ||
                         for_body != c.built_for_body;
    const bool placed_right = for_body ? (c.body == be && c.child_index >= 0)
                                       : (c.object && c.kind == kind && c.body == (trigger ? be : nullptr));
    c.dirty = false;
    c.seen_parent = col.object().parent();
    if (!rebuild && placed_right) return;
    unplace(c);
    c.built = s;
    c.built_scale = scale;
    c.built_trigger = trigger;
    c.built_for_body = for_body;
    if (rebuild && !build_shape(c, for_body)) {
        c.shape.reset();  // inert until its fields change
        return;
    }
    c.kind = for_body ? ProxyKind::Fixed : kind;
    if (for_body) {
        c.body = be;
        c.child_index = -1;  // given by the rebuild
        be->children.push_back(&c);
        be->dirty = true;
    } else {
        c.body = trigger ? be : nullptr;
        place_standalone(c);
    }
}

btTransform PhysicsWorld::standalone_transform(const ColliderEntry& c) const {
    const Object& o = c.collider->object();
    if (c.kind == ProxyKind::Controller)
        return btTransform(btQuaternion::getIdentity(), to_bt(controller_center(c)));
    return to_bt(o.transform_point(c.collider->center), o.rotation());
}

Vec3 PhysicsWorld::controller_center(const ColliderEntry& c) const {
    const Object& o = c.collider->object();
    return o.position() + o.rotation() * (c.collider->center * glm::abs(o.lossy_scale()));
}

void PhysicsWorld::place_standalone(ColliderEntry& c) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape->shape.get());
    obj->setUserIndex(static_cast<int>(c.kind));
    obj->setUserPointer(&c);
    obj->setWorldTransform(standalone_transform(c));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    bool awake = false;
    if (c.kind == ProxyKind::Controller) {
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        awake = true;
    } else if (c.kind == ProxyKind::Trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (c.body) {
            flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
            awake = true;
        }
    }
    c.moving = false;
    c.still_steps = 0;
    obj->setCollisionFlags(flags);
    obj->forceActivationState(awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    dynamics_->addCollisionObject(obj.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.object = std::move(obj);
    c.seen_version = c.collider->object().transform_version();
}

btTransform PhysicsWorld::local_in_body(const ColliderEntry& c, const BodyEntry& b) const {
    const Object& bo = b.rb->object();
    const Object& co = c.collider->object();
    const Quat inv = glm::inverse(bo.rotation());
    const Vec3 p = inv * (co.transform_point(c.collider->center) - bo.position());
    return to_bt(p, glm::normalize(inv * co.rotation()));
}

void PhysicsWorld::remove_from_world(BodyEntry& b) {
    if (!b.in_world) return;
    dynamics_->removeRigidBody(b.body.get());
    b.in_world = false;
}

void PhysicsWorld::sync_fields(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    if (rb.is_kinematic != b.kinematic) {
        b.dirty = true;
        return;
    }
    if (b.dirty || !b.in_world) return;
    btRigidBody& body = *b.body;
    const float mass = std::max(rb.mass, 1e-4f);
    if (mass != b.mass) {
        b.mass = mass;
        if (!b.kinematic) {
            body.setMassProps(mass, to_bt(b.inertia_unit * mass));
            body.updateInertiaTensor();
        }
    }
    if (rb.drag != b.drag || rb.angular_drag != b.angular_drag) {
        b.drag = rb.drag;
        b.angular_drag = rb.angular_drag;
        body.setDamping(damping_for(b.drag, Time::kFixedStep), damping_for(b.angular_drag, Time::kFixedStep));
    }
    if (rb.use_gravity != b.use_gravity) {
        b.use_gravity = rb.use_gravity;
        body.setFlags(b.use_gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                    : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(b.use_gravity ? dynamics_->getGravity() : btVector3(0, 0, 0));
    }
    if (rb.freeze_rotation != b.freeze_rotation) {
        b.freeze_rotation = rb.freeze_rotation;
        body.setAngularFactor(b.freeze_rotation ? 0.0f : 1.0f);
        if (b.freeze_rotation) body.setAngularVelocity(btVector3(0, 0, 0));
    }
    if (rb.friction != b.friction || rb.rolling_friction != b.rolling_friction) {
        b.friction = rb.friction;
        b.rolling_friction = rb.rolling_friction;
        body.setFriction(std::max(b.friction, 0.0f));
        body.setRollingFriction(std::max(b.rolling_friction, 0.0f));
    }
    if (rb.sleep_velocity != b.sleep_velocity || rb.sleep_angular_velocity != b.sleep_angular_velocity) {
        b.sleep_velocity = rb.sleep_velocity;
        b.sleep_angular_velocity = rb.sleep_angular_velocity;
        body.setSleepingThresholds(std::max(b.sleep_velocity, 0.0f), std::max(b.sleep_angular_velocity, 0.0f));
    }
    if (rb.collision_detection != b.detection) {
        b.detection = rb.collision_detection;
        const bool ccd = b.detection == CollisionDetection::Continuous;
        // The swept ball must fit inside the body, or a clamped body still overlaps the wall.
        body.setCcdSweptSphereRadius(ccd ? 0.4f * b.min_extent : 0.0f);
        body.setCcdMotionThreshold(ccd ? 0.25f * b.min_extent : 0.0f);
    }
}

void PhysicsWorld::rebuild_body(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    Object& o = rb.object();
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    if (b.in_world && !b.kinematic) {
        lin = b.body->getLinearVelocity();
        ang = b.body->getAngularVelocity();
    } else if (!b.body) {
        lin = to_bt(rb.velocity_);
        ang = to_bt(rb.angular_velocity_);
    }
    remove_from_world(b);
    ++b.builds;
    b.dirty = false;
    b.depth = depth_of(o);
    write_order_stale_ = true;

    std::sort(b.children.begin(), b.children.end(), [](auto* x, auto* y) { return x->id < y->id; });
    std::vector<btScalar> masses;
    btCompoundShape probe(false);
    float total_volume = 0.0f;
    for (ColliderEntry* c : b.children) {
        c->local = local_in_body(*c, b);
        c->seen_version = c->collider->object().transform_version();
        probe.addChildShape(c->local, c->shape->shape.get());
        total_volume += c->shape->volume;
    }
    for (ColliderEntry* c : b.children)
        masses.push_back(total_volume > 0 ? c->shape->volume / total_volume
                                          : 1.0f / float(b.children.size()));

    btVector3 inertia(1, 1, 1);
    b.principal.setIdentity();
    btCollisionShape* shape = nullptr;
    b.compound.reset();
    if (b.children.empty()) {
        if (!b.point_shape) b.point_shape = std::make_unique<btSphereShape>(0.05f);
        b.point_shape->calculateLocalInertia(1.0f, inertia);
        shape = b.point_shape.get();
        b.min_extent = 0.1f;
    } else if (b.children.size() == 1) {
        // One shape is the body's own: Bullet sweeps only single convex shapes for continuous
        // detection.
        ColliderEntry& only = *b.children.front();
        only.child_index = 0;
        b.principal = only.local;
        shape = only.shape->shape.get();
        shape->calculateLocalInertia(1.0f, inertia);
        const Vec3 e = only.shape->half_extents * 2.0f;
        b.min_extent = std::max(0.01f, std::min({e.x, e.y, e.z}));
    } else {
        probe.calculatePrincipalAxisTransform(masses.data(), b.principal, inertia);
        b.compound = std::make_unique<btCompoundShape>(b.children.size() > 8);
        const btTransform inv = b.principal.inverse();
        for (size_t i = 0; i < b.children.size(); ++i) {
            b.compound->addChildShape(inv * b.children[i]->local, b.children[i]->shape->shape.get());
            b.children[i]->child_index = static_cast<int>(i);
        }
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 ext = hi - lo;
        b.min_extent = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        shape = b.compound.get();
    }
    for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-6f));
    b.inertia_unit = to_vec(inertia);

    b.kinematic = rb.is_kinematic;
    b.mass = std::max(rb.mass, 1e-4f);
    if (rb.mass <= 0.0f)
        log_warn_once("rb-mass:" + o.path(), o.path(), ": Rigidbody.mass must be above 0; using ", b.mass);
    const btScalar mass = b.kinematic ? 0.0f : b.mass;
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia * mass);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(static_cast<int>(ProxyKind::Body));
        b.body->setUserPointer(&b);
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia * mass);
    }
    btRigidBody& body = *b.body;
    const btTransform place = to_bt(o.position(), o.rotation()) * b.principal;
    body.setCenterOfMassTransform(place);
    body.setInterpolationWorldTransform(place);
    body.updateInertiaTensor();

    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);

    b.drag = rb.drag;
    b.angular_drag = rb.angular_drag;
    body.setDamping(damping_for(b.drag, Time::kFixedStep), damping_for(b.angular_drag, Time::kFixedStep));
    b.use_gravity = rb.use_gravity;
    body.setFlags(b.use_gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.freeze_rotation = rb.freeze_rotation;
    body.setAngularFactor(b.freeze_rotation ? 0.0f : 1.0f);
    b.friction = rb.friction;
    b.rolling_friction = rb.rolling_friction;
    body.setFriction(std::max(b.friction, 0.0f));
    body.setRollingFriction(std::max(b.rolling_friction, 0.0f));
    b.sleep_velocity = rb.sleep_velocity;
    b.sleep_angular_velocity = rb.sleep_angular_velocity;
    body.setSleepingThresholds(std::max(b.sleep_velocity, 0.0f), std::max(b.sleep_angular_velocity, 0.0f));
    b.detection = rb.collision_detection;
    const bool ccd = b.detection == CollisionDetection::Continuous;
    body.setCcdSweptSphereRadius(ccd ? 0.4f * b.min_extent : 0.0f);
    body.setCcdMotionThreshold(ccd ? 0.25f * b.min_extent : 0.0f);

    dynamics_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    body.setGravity(b.use_gravity && !b.kinematic ? dynamics_->getGravity() : btVector3(0, 0, 0));
    if (b.kinematic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // A body let go from kinematic starts at rest (its velocity was never read above).
        body.setLinearVelocity(lin);
        body.setAngularVelocity(b.freeze_rotation ? btVector3(0, 0, 0) : ang);
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    b.in_world = true;
    b.seen_version = o.transform_version();
    b.seen_parent = o.parent();
}

void PhysicsWorld::sync_transform(BodyEntry& b) {
    if (!b.in_world) return;
    Object& o = b.rb->object();
    if (o.transform_version() == b.seen_version) return;
    b.seen_version = o.transform_version();
    if (!usable(o)) return;
    btRigidBody& body = *b.body;
    const btTransform target = to_bt(o.position(), o.rotation()) * b.principal;
    if (b.kinematic) {
        const float jump = (target.getOrigin() - body.getWorldTransform().getOrigin()).length();
        body.setWorldTransform(target);
        if (jump > kTeleportDistance) body.setInterpolationWorldTransform(target);
    } else {
        // Placed by code: it keeps its velocity.
        body.setCenterOfMassTransform(target);
        body.activate(true);
    }
    dynamics_->updateSingleAabb(&body);
    b.seen_version = o.transform_version();
    if (o.parent() != b.seen_parent) {
        b.seen_parent = o.parent();
        b.depth = depth_of(o);
        write_order_stale_ = true;
    }
}

void PhysicsWorld::sync_transform(ColliderEntry& c) {
    const Object& o = c.collider->object();
    if (o.transform_version() == c.seen_version) return;
    c.seen_version = o.transform_version();
    if (!usable(o)) return;
    if (c.object) {
        c.object->setWorldTransform(standalone_transform(c));
        if (c.kind == ProxyKind::Fixed) {
            c.still_steps = 0;
            if (!c.moving) {
                c.moving = true;
                c.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
                c.object->forceActivationState(DISABLE_DEACTIVATION);
            }
        }
        dynamics_->updateSingleAabb(c.object.get());
        return;
    }
    BodyEntry* b = c.body;
    if (!b || c.child_index < 0 || !b->in_world) return;
    const btTransform local = local_in_body(c, *b);
    if (near(local, c.local)) return;
    c.local = local;
    if (b->compound) {
        b->compound->updateChildTransform(c.child_index, b->principal.inverse() * local, true);
    } else {
        // The body is this one shape: moving the shape moves the body's frame.
        b->principal = local;
        const Object& o = b->rb->object();
        b->body->setCenterOfMassTransform(to_bt(o.position(), o.rotation()) * b->principal);
    }
    dynamics_->updateSingleAabb(b->body.get());
}

// ---- The step ---------------------------------------------------------------------------------

void PhysicsWorld::apply_pending(BodyEntry& b, float dt) {
    Rigidbody& rb = *b.rb;
    auto& lin = rb.pending_linear_;
    auto& ang = rb.pending_angular_;
    if (!b.in_world || b.kinematic) {
        lin = {};
        ang = {};
        b.pre_velocity = Vec3(0.0f);
        return;
    }
    btRigidBody& body = *b.body;
    if (lin.any) {
        const Vec3 dv =
            lin.force * (dt / b.mass) + lin.impulse / b.mass + lin.acceleration * dt + lin.velocity_change;
        body.setLinearVelocity(body.getLinearVelocity() + to_bt(dv));
        body.activate(true);
    }
    if (ang.any && !b.freeze_rotation) {
        const btVector3 dw = body.getInvInertiaTensorWorld() * to_bt(ang.force * dt + ang.impulse) +
                             to_bt(ang.acceleration * dt + ang.velocity_change);
        body.setAngularVelocity(body.getAngularVelocity() + dw);
        body.activate(true);
    }
    lin = {};
    ang = {};
    b.pre_velocity = to_vec(body.getLinearVelocity());
}

void PhysicsWorld::write_back() {
    if (write_order_stale_) {
        std::stable_sort(write_order_.begin(), write_order_.end(),
                         [](const BodyEntry* x, const BodyEntry* y) { return x->depth < y->depth; });
        write_order_stale_ = false;
    }
    for (BodyEntry* b : write_order_) {
        if (!b->in_world || b->kinematic || !b->body->isActive()) continue;
        Object& o = b->rb->object();
        const btTransform t = b->body->getWorldTransform() * b->principal.inverse();
        o.set_position_and_rotation(to_vec(t.getOrigin()), glm::normalize(to_quat(t.getRotation())));
        b->seen_version = o.transform_version();
        for (ColliderEntry* c : b->children) c->seen_version = c->collider->object().transform_version();
    }
}

void PhysicsWorld::step(float dt) {
    flush(true);
    joints_->before_step();
    std::vector<std::pair<BodyEntry*, btVector3>> swept;
    for (auto& b : bodies_) {
        apply_pending(*b, dt);
        if (b->in_world && !b->kinematic && b->compound && b->detection == CollisionDetection::Continuous)
            swept.emplace_back(b.get(), b->body->getCenterOfMassPosition());
    }
    dynamics_->stepSimulation(dt, 0);
    for (auto& [b, from] : swept) clamp_swept(*b, from);
    write_back();
    for (auto& c : colliders_) {
        if (!c->moving || !c->object) continue;
        if (c->collider->object().transform_version() != c->seen_version) continue;
        if (++c->still_steps >= kSettleSteps) {
            c->moving = false;
            c->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            c->object->forceActivationState(ISLAND_SLEEPING);
        }
    }
    std::map<uint64_t, PairState> current;
    collect_pairs(current);
    dispatch(current);
}

void PhysicsWorld::collect_pairs(std::map<uint64_t, PairState>& out) const {
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // Bullet keeps a point of a pair taken apart in one go along its contact normal (a
        // teleport out of a trigger) until its broadphase lets go of the pair, some steps later:
        // a trigger no longer overlapped is left. (Solid contacts keep theirs: a fast body held at
        // the surface it hit may sit just outside it.)
        int apart = -1;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kContactOffset) continue;
            ColliderEntry* c0 = collider_of(m->getBody0(), pt.m_index0);
            ColliderEntry* c1 = collider_of(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->built_trigger || c1->built_trigger;
            if (!trigger && !(c0->body && !c0->built_trigger) && !(c1->body && !c1->built_trigger)) continue;
            if (trigger && apart < 0) apart = bounds_overlap(*m->getBody0(), *m->getBody1()) ? 0 : 1;
            if (trigger && apart == 1) continue;
            const bool swapped = c0->id > c1->id;
            ColliderEntry* a = swapped ? c1 : c0;
            ColliderEntry* b = swapped ? c0 : c1;
            PairState& p = out[pair_key(a->id, b->id)];
            p.a = a->id;
            p.b = b->id;
            p.trigger = trigger;
            if (trigger) continue;
            // Bullet's normal points from body 1 towards body 0.
            const Vec3 n0 = to_vec(pt.m_normalWorldOnB);
            p.points.push_back(
                ContactPoint{(to_vec(pt.getPositionWorldOnA()) + to_vec(pt.getPositionWorldOnB())) * 0.5f,
                             swapped ? -n0 : n0, pt.getDistance()});
        }
    }
}

Vec3 PhysicsWorld::velocity_of(const ColliderEntry& c) const {
    if (c.kind == ProxyKind::Controller)
        return static_cast<const CharacterController*>(c.collider)->velocity();
    if (BodyEntry* b = c.body; b && b->in_world)
        return b->kinematic ? to_vec(b->body->getLinearVelocity()) : b->pre_velocity;
    return Vec3(0.0f);
}

namespace {

// The objects whose components hear of a collider's contacts: its own, and its body's.
template <class F>
void each_listener_object(const Collider& c, F&& f) {
    Object& o = c.object();
    f(o);
    if (Rigidbody* rb = c.attached_body(); rb && &rb->object() != &o) f(rb->object());
}

}  // namespace

void PhysicsWorld::dispatch(const std::map<uint64_t, PairState>& current) {
    enum class Phase { Enter, Stay, Exit };
    struct Event {
        Phase phase;
        bool trigger;
        uint32_t a, b;
        Ref<Collider> ca, cb;
        std::vector<ContactPoint> points;
        Vec3 va{0.0f}, vb{0.0f};
    };
    std::vector<Event> events;
    for (const auto& [key, p] : current) {
        const auto prev = pairs_.find(key);
        const bool fresh = prev == pairs_.end() || prev->second.trigger != p.trigger;
        if (!fresh && !p.trigger) continue;
        ColliderEntry* a = find(p.a);
        ColliderEntry* b = find(p.b);
        events.push_back(Event{fresh ? Phase::Enter : Phase::Stay, p.trigger, p.a, p.b,
                               Ref<Collider>(a->collider), Ref<Collider>(b->collider),
                               fresh ? p.points : std::vector<ContactPoint>{}, velocity_of(*a),
                               velocity_of(*b)});
    }
    for (const auto& [key, p] : pairs_) {
        if (current.count(key)) continue;
        ColliderEntry* a = find(p.a);
        ColliderEntry* b = find(p.b);
        if (!a || !b) continue;
        events.push_back(Event{Phase::Exit,
                               p.trigger,
                               p.a,
                               p.b,
                               Ref<Collider>(a->collider),
                               Ref<Collider>(b->collider),
                               {},
                               Vec3(0.0f),
                               Vec3(0.0f)});
    }
    pairs_ = current;

    Trace& trace = world_.trace();
    const bool tracing = service_.trace_contacts() && trace.on();
    // Each side is told only while both are still there and still collide.
    auto live = [this](const Ref<Collider>& r, uint32_t id) {
        Collider* c = r.get();
        return c && c->physics_entry() && c->physics_entry()->id == id && c->active_and_enabled() &&
               !c->object().destroy_pending();
    };
    for (Event& e : events) {
        if (!live(e.ca, e.a) || !live(e.cb, e.b)) continue;
        Collider& a = *e.ca;
        Collider& b = *e.cb;
        if (tracing && e.phase != Phase::Stay) {
            const char* phase = e.phase == Phase::Enter ? "enter" : "exit";
            if (e.trigger)
                trace.emit("trigger", {{"phase", phase}, {"a", a.object().path()}, {"b", b.object().path()}});
            else
                trace.emit("contact", {{"phase", phase},
                                       {"a", a.object().path()},
                                       {"b", b.object().path()},
                                       {"point", e.points.empty() ? Vec3(0.0f) : e.points.front().point}});
        }
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? a : b;
            Collider& other = side == 0 ? b : a;
            const Ref<Collider> self_ref = side == 0 ? e.ca : e.cb;
            const Ref<Collider> other_ref = side == 0 ? e.cb : e.ca;
            if (!live(self_ref, side == 0 ? e.a : e.b) || !live(other_ref, side == 0 ? e.b : e.a)) break;
            if (e.trigger) {
                each_listener_object(self, [&](Object& o) {
                    each_handler<TriggerHandler>(o, [&](TriggerHandler& h) {
                        if (!other_ref) return;
                        if (e.phase == Phase::Enter)
                            h.on_trigger_enter(other);
                        else if (e.phase == Phase::Stay)
                            h.on_trigger_stay(other);
                        else
                            h.on_trigger_exit(other);
                    });
                });
                continue;
            }
            Collision col;
            col.collider = &other;
            col.this_collider = &self;
            col.body = other.attached_body();
            col.object = col.body ? &col.body->object() : &other.object();
            col.relative_velocity = side == 0 ? e.vb - e.va : e.va - e.vb;
            col.contacts = e.points;
            if (side == 1)
                for (ContactPoint& p : col.contacts) p.normal = -p.normal;
            each_listener_object(self, [&](Object& o) {
                each_handler<CollisionHandler>(o, [&](CollisionHandler& h) {
                    if (!other_ref) return;
                    if (e.phase == Phase::Enter)
                        h.on_collision_enter(col);
                    else
                        h.on_collision_exit(col);
                });
            });
        }
    }
}

}  // namespace ld::detail
