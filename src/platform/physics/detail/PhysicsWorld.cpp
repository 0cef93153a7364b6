/*
 * Mirrors the scene's colliders and rigidbodies into a Bullet world, steps it and writes the moved
 * bodies back to their objects. Changes found by polling fields or by the scene's list of moved
 * objects mark entries dirty; flush then resolves colliders first and rebuilds bodies after, since
 * a collider may change its body. A body at rest can be parked: it leaves the dynamics world but
 * stays in the broadphase as a massless object until something wakes it. Entries are kept in id
 * order, which gives binary search and a repeatable order of work. Within a step, flushing comes
 * before the joints, pending pushes before the simulation, and the write-back after it.
 */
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
// The fields of what stands still are read in turn: at least this many entries a step, and in a
// big scene a share large enough that every one is read again within that many steps.
constexpr size_t kPollAtLeast = 64;
constexpr size_t kPollRounds = 16;

// A root object has depth 0, its child 1. Bodies are ordered by this for the write-back.
int depth_of(const Object& o) {
    int d = 0;
    for (const Object* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// Signs are dropped and each axis is kept at 0.0001 or more, so no shape is built flat: (-2, 1, 0)
// becomes (2, 1, 0.0001). Mirroring an object therefore does not count as a change of scale.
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

// The squared distance limit 1e-10 means 0.00001 units. The dot product is taken without its sign
// because q and -q are the same rotation.
bool near(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// Linear damping per step that matches `drag` per second: v ← v / (1 + drag × step).
float damping_for(float drag, float dt) {
    if (drag <= 0.0f) return 0.0f;
    // Bullet multiplies velocity by (1 - damping)^dt, so the wanted factor is raised to -1/dt here
    // to cancel that power. With drag 1 and dt 0.02, damping is 1 - 1.02^-50, about 0.63, and one
    // step scales velocity by 1/1.02, about 0.98.
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// Ids come from one rising counter, so this is the order of registration and does not depend on
// addresses in memory.
bool by_id(const ColliderEntry* x, const ColliderEntry* y) {
    return x->id < y->id;
}

// Parents are written back before their children, so a child's body lands where its own step
// put it.
bool parents_first(const BodyEntry* x, const BodyEntry* y) {
    return x->depth != y->depth ? x->depth < y->depth : x->id < y->id;
}

}  // namespace

// Once installed, this answer replaces Bullet's own test of filter groups and masks, which is why
// objects are added with the default groups. The world pointer must be set before the first object
// enters the broadphase.
struct PhysicsWorld::Filter : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world->pair_wanted(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

PhysicsWorld::PhysicsWorld(World& world, Physics& service) : world_(world), service_(service) {
    // Each Bullet part takes pointers to ones made before it, so the order of these lines matters.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          config_.get());
    // Bounds are brought up to date where things move; Bullet need not redo those of what rests.
    dynamics_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<Filter>();
    filter_->world = this;
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    joints_ = std::make_unique<Joints>(*this, *dynamics_);
    set_gravity(service.gravity());
}

PhysicsWorld::~PhysicsWorld() {
    // Constraints point at bodies and at the dynamics world, so they go while both still exist.
    joints_.reset();
    for (auto& c : colliders_) {
        // A trigger with a leaf lives in the trigger tree and has no broadphase proxy to take out.
        if (c->object && !c->leaf) detach(*c->object);
        c->collider->entry_ = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->in_world) {
            // A parked body is known only to the broadphase; the others must leave through the
            // dynamics world that lists them.
            if (b->parked)
                detach(*b->body);
            else
                dynamics_->removeRigidBody(b->body.get());
        }
        // The component may outlive this world, so it must not keep a pointer to an entry about to
        // be freed.
        b->rb->entry_ = nullptr;
    }
}

void PhysicsWorld::set_gravity(Vec3 g) {
    // This reaches only bodies in the dynamics world. Parked ones pick up the current gravity when
    // unpark adds them again.
    dynamics_->setGravity(to_bt(g));
}

// ---- Bullet objects of our own --------------------------------------------------------------

void PhysicsWorld::attach(btCollisionObject& o) {
    // Puts an object into the broadphase alone, without the dynamics world; standalone shapes and
    // parked bodies enter this way. Shape, transform and user data must be set first, since
    // creating the proxy can already ask pair_wanted about neighbours.
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    // The same margin Bullet adds when it refreshes bounds, so contacts are found slightly before
    // shapes touch.
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    o.setBroadphaseHandle(broadphase_->createProxy(lo - pad, hi + pad, o.getCollisionShape()->getShapeType(), &o,
                                                   btBroadphaseProxy::DefaultFilter,
                                                   btBroadphaseProxy::AllFilter, dispatcher_.get()));
}

void PhysicsWorld::detach(btCollisionObject& o) {
    btBroadphaseProxy* h = o.getBroadphaseHandle();
    // Without a proxy there is nothing to undo, so detaching twice does no harm.
    if (!h) return;
    // Frees the contact data cached for its pairs, then the proxy itself. The handle is cleared so
    // that no later call uses the freed proxy.
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(h, dispatcher_.get());
    broadphase_->destroyProxy(h, dispatcher_.get());
    o.setBroadphaseHandle(nullptr);
}

// ---- Registration ---------------------------------------------------------------------------

void PhysicsWorld::watch(const Object& o, ColliderEntry* c, BodyEntry* b) {
    // Several colliders and one body can share an object's record. Each call adds one placement
    // watch and needs one matching unwatch.
    ObjectEntries& e = by_object_[&o];
    if (c) e.colliders.push_back(c);
    if (b) e.body = b;
    const_cast<Object&>(o).add_placement_watch();
}

void PhysicsWorld::unwatch(const Object& o, ColliderEntry* c, BodyEntry* b) {
    auto it = by_object_.find(&o);
    if (it == by_object_.end()) return;
    if (c) std::erase(it->second.colliders, c);
    if (b && it->second.body == b) it->second.body = nullptr;
    const_cast<Object&>(o).remove_placement_watch();
    // The record goes with its last entry, so by_object_ holds no address of an object without
    // physics.
    if (!it->second.body && it->second.colliders.empty()) by_object_.erase(it);
}

// The dirty flag says work is due, dirty_listed that the entry is already queued. Keeping them
// apart lets repeated marks queue it once.
void PhysicsWorld::mark_dirty(ColliderEntry& c) {
    c.dirty = true;
    if (c.dirty_listed) return;
    c.dirty_listed = true;
    dirty_colliders_.push_back(&c);
}

void PhysicsWorld::mark_dirty(BodyEntry& b) {
    b.dirty = true;
    if (b.dirty_listed) return;
    b.dirty_listed = true;
    dirty_bodies_.push_back(&b);
}

void PhysicsWorld::add_collider(Collider& c) {
    // An entry already set means the collider is registered; a second call changes nothing.
    if (c.entry_) return;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->owner = &c.object();
    e->id = next_id_++;
    c.entry_ = e.get();
    watch(c.object(), e.get(), nullptr);
    // No shape is made here: the next flush resolves the collider, when its body and neighbours
    // are registered too.
    mark_dirty(*e);
    // Appending keeps the list sorted because the id just given is the highest so far; find and
    // remove_collider search it by halves.
    colliders_.push_back(std::move(e));
}

void PhysicsWorld::remove_collider(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e) return;
    // What rested on a solid shape falls once it is gone.
    if (e->object && !e->built_trigger && e->kind != ProxyKind::Controller)
        wake_around(*e->object);
    else if (e->body && e->body->in_world && e->child_index >= 0)
        wake_around(*e->body->body);
    // Comes after the waking above, which reads the bounds from the proxy that this call destroys.
    unplace(*e);
    forget_pairs(*e);
    // The queue holds plain pointers, so an entry must leave it before being freed.
    if (e->dirty_listed) std::erase(dirty_colliders_, e);
    unwatch(*e->owner, e, nullptr);
    c.entry_ = nullptr;
    auto it = std::lower_bound(colliders_.begin(), colliders_.end(), e->id,
                               [](const auto& x, uint32_t v) { return x->id < v; });
    colliders_.erase(it);
}

void PhysicsWorld::add_body(Rigidbody& rb) {
    if (rb.entry_) return;
    auto b = std::make_unique<BodyEntry>();
    b->rb = &rb;
    b->id = next_id_++;
    b->depth = depth_of(rb.object());
    rb.entry_ = b.get();
    watch(rb.object(), nullptr, b.get());
    // Colliders below it that belonged to a body further up, or to none, are its own now.
    for (Collider* c : rb.object().get_components_in_children<Collider>(true))
        if (c->entry_) mark_dirty(*c->entry_);
    mark_dirty(*b);
    // Pushes given to the component before it was registered are queued for the next step.
    if (rb.pending_linear_.any || rb.pending_angular_.any) note_pending(*b);
    bodies_.push_back(std::move(b));
    if (world_.trace().on())
        world_.trace().emit("body", {{"object", rb.object().path()}, {"kinematic", rb.is_kinematic}});
}

// Order matters: neighbours wake while the bounds still exist, joints let go before the body
// leaves the world, and colliders are released before the entry is freed.
void PhysicsWorld::remove_body(Rigidbody& rb) {
    BodyEntry* b = rb.entry_;
    if (!b) return;
    if (b->in_world) wake_around(*b->body);
    if (b->body && joints_) joints_->body_removed(b->body.get());
    remove_from_world(*b);
    // Its colliders, and the triggers that moved with it, stand on their own or join a body
    // further up.
    std::vector<ColliderEntry*> own;
    // Walks the whole subtree instead of the body's child list, because triggers that move with
    // the body point at it without being among its children.
    std::vector<const Object*> below{&rb.object()};
    while (!below.empty()) {
        const Object* o = below.back();
        below.pop_back();
        if (auto it = by_object_.find(o); it != by_object_.end())
            for (ColliderEntry* c : it->second.colliders)
                if (c->body == b) own.push_back(c);
        for (const Object* child : o->children()) below.push_back(child);
    }
    std::sort(own.begin(), own.end(), by_id);
    // Clears the pointer to this body from each collider, then queues it so the next flush finds
    // where it belongs now.
    for (ColliderEntry* c : own) {
        unplace(*c);
        mark_dirty(*c);
    }
    // Must follow the loop above: unplacing a child marks this body dirty and may have queued it
    // again.
    if (b->dirty_listed) std::erase(dirty_bodies_, b);
    if (b->pending_listed) std::erase(pending_, b);
    std::erase(to_wake_, b);
    unwatch(rb.object(), nullptr, b);
    rb.entry_ = nullptr;
    auto it = std::lower_bound(bodies_.begin(), bodies_.end(), b->id,
                               [](const auto& x, uint32_t v) { return x->id < v; });
    bodies_.erase(it);
}

// Undoes any placement, whether in the trigger tree, the broadphase or a body's child list. The
// built shape is kept, so a collider that only changes its place can use it again.
void PhysicsWorld::unplace(ColliderEntry& c) {
    if (c.leaf) {
        trigger_tree_.remove(c.leaf);
        c.leaf = nullptr;
        // A changed revision number shows that the tree's contents or bounds are different.
        ++trigger_tree_rev_;
    } else if (c.object) {
        detach(*c.object);
    }
    c.object.reset();
    if (c.sensing) {
        c.sensing = false;
        std::erase(sensors_, &c);
        sensed_.erase(&c);
    }
    // Also reached for a trigger that rides with a body: the body's entry in sensed_ goes too.
    if (BodyEntry* b = c.body) sensed_.erase(b);
    if (c.moving) {
        c.moving = false;
        std::erase(moving_, &c);
    }
    if (BodyEntry* b = c.body; b && c.child_index >= 0) {
        // Bullet swaps the last child into the gap; the list mirrors it until the body is rebuilt.
        const int i = c.child_index;
        // A body with a single shape has no compound, so only the list below changes then. With
        // children A, B, C, removing A puts C in slot 0 and leaves C, B.
        if (b->compound && i < b->compound->getNumChildShapes()) b->compound->removeChildShapeByIndex(i);
        if (i < static_cast<int>(b->children.size())) {
            b->children[static_cast<size_t>(i)] = b->children.back();
            b->children.pop_back();
            if (i < static_cast<int>(b->children.size()))
                b->children[static_cast<size_t>(i)]->child_index = i;
        }
        // Centre of mass and inertia still count the lost shape until the next flush rebuilds the
        // body.
        mark_dirty(*b);
    } else if (BodyEntry* b = c.body) {
        std::erase(b->children, &c);  // joined its body, which was not rebuilt yet
    }
    c.body = nullptr;
    c.child_index = -1;
}

// Returns null for an id whose collider is gone. Bodies draw from the same counter, so a body's id
// finds nothing here either.
ColliderEntry* PhysicsWorld::find(uint32_t id) const {
    auto it = std::lower_bound(colliders_.begin(), colliders_.end(), id,
                               [](const auto& c, uint32_t v) { return c->id < v; });
    return it != colliders_.end() && (*it)->id == id ? it->get() : nullptr;
}

ColliderEntry* PhysicsWorld::collider_of(const btCollisionObject* o, int child_index) const {
    if (!o) return nullptr;
    // The user index tells what the user pointer points at; it has to be read before the cast.
    if (static_cast<ProxyKind>(o->getUserIndex()) == ProxyKind::Body) {
        const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        if (!b || b->children.empty()) return nullptr;
        // The child index picks the collider within a compound. Without a usable index the answer
        // is clear only if the body has a single child; otherwise it is null.
        if (child_index >= 0 && child_index < static_cast<int>(b->children.size()))
            return b->children[static_cast<size_t>(child_index)];
        return b->children.size() == 1 ? b->children.front() : nullptr;
    }
    return static_cast<ColliderEntry*>(o->getUserPointer());
}

// Null while the body is not registered, or not yet built by a flush.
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

// Reads the tags set when the Bullet object was made. Fixed colliders and controllers get a null
// body, because resolve gives one only to a trigger among standalone colliders.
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

// An object counts as being under itself.
bool under(const Object& o, const Object& root) {
    return &o == &root || o.is_descendant_of(root);
}

// A parked body stands as still as the fixed world until something that moves meets it.
bool mover(const ProxyInfo& i) {
    if (i.kind == ProxyKind::Body) return !i.body->parked;
    // A trigger moves only if it rides with a body. A fixed collider is never a mover here, even
    // while the scene moves it, so it forms no pair with a parked body; sync_transform wakes the
    // bodies around it instead.
    return i.kind == ProxyKind::Controller || i.body;
}
}  // namespace

bool PhysicsWorld::pair_wanted(const btCollisionObject* a, const btCollisionObject* b) const {
    const ProxyInfo ia = info_of(a), ib = info_of(b);
    // A body without colliders carries a small sphere only because Bullet needs a shape; that
    // sphere must touch nothing.
    if (ia.kind == ProxyKind::Body && ia.body->children.empty()) return false;
    if (ib.kind == ProxyKind::Body && ib.body->children.empty()) return false;
    if (!mover(ia) && !mover(ib)) return false;
    // Keeps a body from meeting the triggers that move with it.
    if (ia.body && ia.body == ib.body) return false;
    const bool solid_a = ia.kind != ProxyKind::Trigger, solid_b = ib.kind != ProxyKind::Trigger;
    // Solid against solid matters only with a body: the capsule does its own sweeps.
    if (solid_a && solid_b && ia.kind != ProxyKind::Body && ib.kind != ProxyKind::Body) return false;
    // A controller ignores what sits on its own object or below it, such as a trigger it carries.
    if (ia.kind == ProxyKind::Controller && under(*ib.object, *ia.object)) return false;
    if (ib.kind == ProxyKind::Controller && under(*ia.object, *ib.object)) return false;
    return true;
}

// ---- Keeping Bullet in step with the scene ----------------------------------------------------

void PhysicsWorld::flush() {
    // One round can create work for the next, as when a moved object turns out to have a new
    // scale. The limit of four keeps the loop finite; whatever is still marked stays queued for
    // the next flush.
    for (int round = 0; round < 4; ++round) {
        if (!dirty_colliders_.empty()) {
            std::vector<ColliderEntry*> list;
            // Taking the list away first means that marks made while resolving go into a fresh one
            // instead of the one being walked.
            list.swap(dirty_colliders_);
            std::sort(list.begin(), list.end(), by_id);
            // Cleared for the whole list before any is resolved, so an entry marked again in
            // between can be queued again.
            for (ColliderEntry* c : list) c->dirty_listed = false;
            for (ColliderEntry* c : list)
                if (c->dirty) resolve(*c);
        }
        // Comes after the colliders, since resolving them marks the bodies they joined or left;
        // those are rebuilt in this same round.
        if (!dirty_bodies_.empty()) {
            std::vector<BodyEntry*> list;
            list.swap(dirty_bodies_);
            std::sort(list.begin(), list.end(), [](auto* x, auto* y) { return x->id < y->id; });
            for (BodyEntry* b : list) b->dirty_listed = false;
            for (BodyEntry* b : list)
                if (b->dirty) rebuild_body(*b);
        }
        sync_moved();
        // Moving may have changed a scale or a parent, which rebuilds the shape.
        if (dirty_colliders_.empty() && dirty_bodies_.empty()) break;
    }
}

void PhysicsWorld::refresh(BodyEntry& b) {
    // Either applies changed fields directly or marks the body for the rebuild that flush then
    // does.
    sync_fields(b);
    flush();
}

void PhysicsWorld::refresh(ColliderEntry& c) {
    mark_dirty(c);
    flush();
}

void PhysicsWorld::sync_moved() {
    world_.take_moved(moved_);
    for (Object* o : moved_) {
        auto it = by_object_.find(o);
        if (it == by_object_.end()) continue;
        // The body goes first. A collider moving along with it then finds its place within the
        // body unchanged and does nothing more.
        if (BodyEntry* b = it->second.body) sync_transform(*b);
        // Found again: syncing may not change the list, but keep to what the map holds now.
        it = by_object_.find(o);
        if (it == by_object_.end()) continue;
        for (ColliderEntry* c : it->second.colliders) sync_transform(*c);
    }
}

// Compares with what was last built, not with what was last read. A controller is never treated as
// a trigger, the same rule as in resolve.
bool PhysicsWorld::fields_changed(ColliderEntry& e) const {
    const Collider& col = *e.collider;
    const bool trigger = col.is_trigger && e.built.kind != Collider::Shape::Kind::Controller;
    return trigger != e.built_trigger || col.shape() != e.built;
}

void PhysicsWorld::poll_fields() {
    // What moves is read every step ...
    for (BodyEntry* b : awake_) {
        sync_fields(*b);
        for (ColliderEntry* c : b->children)
            if (!c->dirty && fields_changed(*c)) mark_dirty(*c);
    }
    for (ColliderEntry* c : moving_)
        if (!c->dirty && fields_changed(*c)) mark_dirty(*c);
    // ... and what stands still in turn.
    const size_t n = colliders_.size() + bodies_.size();
    // With 3200 entries this reads 200 a step and gets round in 16; with 500 it reads 64 and gets
    // round in 8; with 40 it reads all of them each step.
    const size_t budget = std::min(n, std::max(kPollAtLeast, n / kPollRounds));
    for (size_t k = 0; k < budget; ++k) {
        if (poll_cursor_ >= n) poll_cursor_ = 0;
        // One cursor runs through the colliders and then the bodies: with 3 colliders, position 3
        // is the first body.
        if (poll_cursor_ < colliders_.size()) {
            ColliderEntry& c = *colliders_[poll_cursor_];
            if (!c.dirty && fields_changed(c)) mark_dirty(c);
        } else {
            sync_fields(*bodies_[poll_cursor_ - colliders_.size()]);
        }
        ++poll_cursor_;
    }
}

// Works out from the component what the collider should be now (part of a body, trigger,
// controller or fixed) and rebuilds or moves it only if that differs from what stands. Joining a
// body only queues the body, which assigns the child index when rebuilt.
void PhysicsWorld::resolve(ColliderEntry& c) {
    Collider& col = *c.collider;
    const Collider::Shape s = col.shape();
    const bool controller = s.kind == Collider::Shape::Kind::Controller;
    const bool trigger = col.is_trigger && !controller;
    Rigidbody* rb = col.attached_body();
    // A Rigidbody that is not registered has no entry, and its colliders are then treated as
    // having none.
    BodyEntry* be = rb ? rb->entry_ : nullptr;
    const bool for_body = be && !trigger && !controller;
    const ProxyKind kind = controller ? ProxyKind::Controller
                           : trigger  ? ProxyKind::Trigger
                                      : ProxyKind::Fixed;
    const Vec3 scale = abs_scale(col.object());

    // A missing shape always counts as a reason to build, so a collider whose build failed is
    // tried again each time it is marked.
    const bool rebuild = !c.shape || s != c.built || scale != c.built_scale || trigger != c.built_trigger ||
                         for_body != c.built_for_body;
    // Looks only at the placement. A shape that is still right but in the wrong place is moved
    // without being built again.
    const bool placed_right = for_body ? (c.body == be && c.child_index >= 0)
                                       : (c.object && c.kind == kind && c.body == (trigger ? be : nullptr));
    c.dirty = false;
    c.seen_parent = col.object().parent();
    if (!rebuild && placed_right) return;
    // Must run before the new values are stored, because it relies on the old body and child index
    // to undo the old placement.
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
        mark_dirty(*be);
    } else {
        c.body = trigger ? be : nullptr;
        place_standalone(c);
    }
}

btTransform PhysicsWorld::standalone_transform(const ColliderEntry& c) const {
    const Object& o = c.collider->object();
    // A controller's capsule stays upright however its object is turned, so its rotation is the
    // identity.
    if (c.kind == ProxyKind::Controller)
        return btTransform(btQuaternion::getIdentity(), to_bt(controller_center(c)));
    return to_bt(o.transform_point(c.collider->center), o.rotation());
}

// Scales the offset without its sign, so a mirrored object does not flip it. At position (0,1,0)
// with scale 2, no rotation and centre (0,0.9,0), the result is (0,2.8,0).
Vec3 PhysicsWorld::controller_center(const ColliderEntry& c) const {
    const Object& o = c.collider->object();
    return o.position() + o.rotation() * (c.collider->center * glm::abs(o.lossy_scale()));
}

// Gives a collider outside any body a Bullet object of its own. The caller must have set kind,
// body and shape already: the flags depend on them, and so does the pair filter once the object is
// attached.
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
        // A trigger that belongs to a body follows it, so it is kinematic instead of static.
        if (c.body) {
            flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
            awake = true;
        }
    }
    c.moving = false;
    c.still_steps = 0;
    obj->setCollisionFlags(flags);
    // Bullet skips a pair when neither object is active. What can move is therefore kept active
    // for good, and what stands still sleeps.
    obj->forceActivationState(awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c.object = std::move(obj);
    c.seen_version = c.collider->object().transform_version();
    // Standing triggers go into a tree of their own and get no broadphase proxy, so Bullet forms
    // no pairs with them.
    if (standing_trigger(c)) {
        place_in_trigger_tree(c);
        return;
    }
    attach(*c.object);
    if (awake) {
        c.sensing = true;
        // Inserted in id order, so the sensors are visited in the same order whichever was placed
        // first.
        sensors_.insert(std::upper_bound(sensors_.begin(), sensors_.end(), &c, by_id), &c);
    }
}

void PhysicsWorld::place_in_trigger_tree(ColliderEntry& c) {
    btVector3 lo, hi;
    c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    btDbvtVolume box = btDbvtVolume::FromMM(lo - pad, hi + pad);
    ++trigger_tree_rev_;
    // An existing leaf is only given its new bounds, so this serves both the first placement and
    // later moves.
    if (c.leaf)
        trigger_tree_.update(c.leaf, box);
    else
        c.leaf = trigger_tree_.insert(box, &c);
}

// The collider's pose as seen from the body's object, with scale left out of the frame. For a body
// at (1,0,0) turned 90 degrees about Y, a collider centred at (1,0,-2) has the local position
// (2,0,0).
btTransform PhysicsWorld::local_in_body(const ColliderEntry& c, const BodyEntry& b) const {
    const Object& bo = b.rb->object();
    const Object& co = c.collider->object();
    const Quat inv = glm::inverse(bo.rotation());
    const Vec3 p = inv * (co.transform_point(c.collider->center) - bo.position());
    return to_bt(p, glm::normalize(inv * co.rotation()));
}

void PhysicsWorld::remove_from_world(BodyEntry& b) {
    if (!b.in_world) return;
    // A parked body was attached to the broadphase by hand and leaves the same way. Its pairs are
    // thawed so that they are looked at again.
    if (b.parked) {
        detach(*b.body);
        b.parked = false;
        --parked_;
        freeze_pairs(b, false);
    } else {
        dynamics_->removeRigidBody(b.body.get());
        unlist_awake(b);
    }
    sensed_.erase(&b);
    b.in_world = false;
}

void PhysicsWorld::sync_fields(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    // Switching between kinematic and dynamic changes mass, flags and velocity together, so it is
    // left to a rebuild, which reads the other fields as well.
    if (rb.is_kinematic != b.kinematic) {
        mark_dirty(b);
        return;
    }
    // A dirty body gets its fields from the coming rebuild, so nothing is applied twice.
    if (b.dirty || !b.in_world) return;
    btRigidBody& body = *b.body;
    const float mass = std::max(rb.mass, 1e-4f);
    if (mass != b.mass) {
        b.mass = mass;
        // A parked body takes its mass back when it wakes.
        if (!b.kinematic && !b.parked) {
            // The stored inertia is for a mass of 1, so a new mass only scales it: a unit value of
            // 0.4 at mass 3 gives 1.2.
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
        // The flag keeps a later change of the world's gravity from reaching this body; the call
        // below sets the value that acts now.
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
        // Bullet sweeps only when a step moves the body farther than this; 0 turns sweeping off. A
        // smallest extent of 0.2 gives a threshold of 0.05 and a ball of radius 0.08.
        body.setCcdMotionThreshold(ccd ? 0.25f * b.min_extent : 0.0f);
    }
}

// Makes or remakes the Bullet body from its colliders and fields. The btRigidBody is created once
// and reused, so its address holds while shape, mass and centre of mass change.
void PhysicsWorld::rebuild_body(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    Object& o = rb.object();
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    // A dynamic body keeps its speed through the rebuild; one built for the first time starts with
    // the velocity stored on its component.
    if (b.in_world && !b.kinematic) {
        lin = b.body->getLinearVelocity();
        ang = b.body->getAngularVelocity();
    } else if (!b.body) {
        lin = to_bt(rb.velocity_);
        ang = to_bt(rb.angular_velocity_);
    }
    // Taken out before its shape and mass change, because the world sorted it by its old state
    // when it was added.
    remove_from_world(b);
    // Tells Joints that frames computed against the old centre of mass no longer hold.
    ++b.builds;
    b.dirty = false;
    b.depth = depth_of(o);

    std::sort(b.children.begin(), b.children.end(), by_id);
    std::vector<btScalar> masses;
    // A temporary compound in the object's own frame, used only to find the centre of mass and
    // principal axes.
    btCompoundShape probe(false);
    float total_volume = 0.0f;
    for (ColliderEntry* c : b.children) {
        c->local = local_in_body(*c, b);
        c->seen_version = c->collider->object().transform_version();
        probe.addChildShape(c->local, c->shape->shape.get());
        total_volume += c->shape->volume;
    }
    // Shares by volume that add up to 1: volumes 1 and 3 give 0.25 and 0.75. If no shape has
    // volume, the shares are equal. A total of 1 makes the resulting inertia that of a unit mass.
    for (ColliderEntry* c : b.children)
        masses.push_back(total_volume > 0 ? c->shape->volume / total_volume
                                          : 1.0f / float(b.children.size()));

    btVector3 inertia(1, 1, 1);
    b.principal.setIdentity();
    btCollisionShape* shape = nullptr;
    b.compound.reset();
    // Bullet needs a shape even for a body without colliders; a sphere of radius 0.05 gives it
    // inertia and an extent of 0.1.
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
        // The centre of mass is the shape's own origin, so the body's frame is simply the shape's
        // pose.
        b.principal = only.local;
        shape = only.shape->shape.get();
        shape->calculateLocalInertia(1.0f, inertia);
        const Vec3 e = only.shape->half_extents * 2.0f;
        // Half extents (0.5, 1, 0.1) give a smallest extent of 0.2. The floor keeps the sweep
        // sizes above zero for very thin shapes.
        b.min_extent = std::max(0.01f, std::min({e.x, e.y, e.z}));
    } else {
        probe.calculatePrincipalAxisTransform(masses.data(), b.principal, inertia);
        // The compound gets its own tree of bounds only above eight children.
        b.compound = std::make_unique<btCompoundShape>(b.children.size() > 8);
        const btTransform inv = b.principal.inverse();
        for (size_t i = 0; i < b.children.size(); ++i) {
            // Bullet takes a body's origin as its centre of mass, so children are stored relative
            // to it: with the centre at (0,1,0) and no turn, a child at (0,3,0) is stored at
            // (0,2,0).
            b.compound->addChildShape(inv * b.children[i]->local, b.children[i]->shape->shape.get());
            b.children[i]->child_index = static_cast<int>(i);
        }
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 ext = hi - lo;
        b.min_extent = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        shape = b.compound.get();
    }
    // Bullet reads zero inertia as an axis that cannot turn, so every axis keeps a little.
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
    // Object pose times principal frame gives the centre of mass in the world; write_back applies
    // the inverse to get the object's pose again.
    const btTransform place = to_bt(o.position(), o.rotation()) * b.principal;
    body.setCenterOfMassTransform(place);
    // Set to the same place, or a kinematic body would seem to have travelled here and get a
    // velocity from it.
    body.setInterpolationWorldTransform(place);
    body.updateInertiaTensor();

    // Setting a mass of 0 makes Bullet flag the body static. Both flags are cleared and only the
    // kinematic one is put back, before the body is added, since Bullet puts a static body to
    // sleep on adding.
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
    // Comes after adding, which can itself give the body the world's gravity.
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
    // Needs the depth computed above, which decides the place in the list. Kinematic bodies are
    // listed too.
    list_awake(b);
    b.seen_version = o.transform_version();
    b.seen_parent = o.parent();
}

void PhysicsWorld::sync_transform(BodyEntry& b) {
    if (!b.in_world) return;
    Object& o = b.rb->object();
    // The write-back records the version it caused, so the simulation's own movement ends here and
    // is not taken for a move by the scene.
    if (o.transform_version() == b.seen_version) return;
    // Recorded even if the pose is then refused, so a bad placement is not looked at again until
    // the object changes once more.
    b.seen_version = o.transform_version();
    if (!usable(o)) return;
    // Moved by code or animation (a device, its parent): it wakes where it was put.
    unpark(b);
    btRigidBody& body = *b.body;
    const btTransform target = to_bt(o.position(), o.rotation()) * b.principal;
    if (b.kinematic) {
        // Bullet derives a kinematic body's velocity from the distance between its interpolation
        // and world transforms. A move of 0.3 keeps that distance and pushes what it meets; a jump
        // of 5 closes it and pushes nothing.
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
        // The depth may have changed while the body stays in its old slot; write_back sorts the
        // list before using it.
        awake_order_stale_ = true;
    }
}

void PhysicsWorld::sync_transform(ColliderEntry& c) {
    const Object& o = c.collider->object();
    if (o.transform_version() == c.seen_version) return;
    c.seen_version = o.transform_version();
    // A new parent may bring it a body; a new scale a new shape.
    if (o.parent() != c.seen_parent || abs_scale(o) != c.built_scale) mark_dirty(c);
    if (!usable(o)) return;
    // A standing trigger has no broadphase proxy, so its leaf is given the new bounds instead.
    if (c.leaf) {
        c.object->setWorldTransform(standalone_transform(c));
        place_in_trigger_tree(c);
        return;
    }
    if (c.object) {
        c.object->setWorldTransform(standalone_transform(c));
        if (c.kind == ProxyKind::Fixed) {
            c.still_steps = 0;
            // The first move turns a fixed collider kinematic and active, so that Bullet handles
            // contacts with it while it moves. settle_moving makes it static again later.
            if (!c.moving) {
                c.moving = true;
                moving_.push_back(&c);
                c.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
                c.object->forceActivationState(DISABLE_DEACTIVATION);
            }
        }
        dynamics_->updateSingleAabb(c.object.get());
        // What rests on a shelf or in a drawer goes with it.
        if (c.kind == ProxyKind::Fixed) wake_around(*c.object);
        return;
    }
    BodyEntry* b = c.body;
    // A child without an index still waits for the rebuild, which computes its pose itself.
    if (!b || c.child_index < 0 || !b->in_world) return;
    const btTransform local = local_in_body(c, *b);
    // True when the collider merely moved along with its body, so a resting body is not woken for
    // it.
    if (near(local, c.local)) return;
    c.local = local;
    unpark(*b);
    sensed_.erase(b);
    if (b->compound) {
        // Only the child's pose and the compound's bounds change; the centre of mass and inertia
        // stay as the last rebuild computed them.
        b->compound->updateChildTransform(c.child_index, b->principal.inverse() * local, true);
    } else {
        // The body is this one shape: moving the shape moves the body's frame.
        b->principal = local;
        const Object& o = b->rb->object();
        b->body->setCenterOfMassTransform(to_bt(o.position(), o.rotation()) * b->principal);
    }
    dynamics_->updateSingleAabb(b->body.get());
}

// ---- Sleep ----------------------------------------------------------------------------------

void PhysicsWorld::list_awake(BodyEntry& b) {
    if (b.awake_listed) return;
    b.awake_listed = true;
    // Inserted so that parents stay before their children, as write_back needs.
    awake_.insert(std::upper_bound(awake_.begin(), awake_.end(), &b, parents_first), &b);
}

void PhysicsWorld::unlist_awake(BodyEntry& b) {
    if (!b.awake_listed) return;
    b.awake_listed = false;
    std::erase(awake_, &b);
}

// Takes a resting body out of the simulation while leaving it in the broadphase, where moving
// things still meet it. The entry keeps its mass and unit inertia for unpark. The body must be in
// the world and not parked yet, as nothing here checks.
void PhysicsWorld::park(BodyEntry& b) {
    btRigidBody& body = *b.body;
    dynamics_->removeRigidBody(&body);
    unlist_awake(b);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    // As the fixed world: no mass for the solver, no island of its own.
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.updateInertiaTensor();
    body.setIslandTag(-1);
    body.setCompanionId(-1);
    b.pre_velocity = Vec3(0.0f);
    // Set before attaching, because the pair filter reads it to tell whether the body counts as a
    // mover.
    b.parked = true;
    ++parked_;
    attach(body);
    body.forceActivationState(ISLAND_SLEEPING);
    // Its contacts and overlaps are held as they are while it rests, instead of ending when its
    // pairs vanish from the dynamics world.
    freeze_pairs(b, true);
}

void PhysicsWorld::unpark(BodyEntry& b) {
    if (!b.parked) return;
    btRigidBody& body = *b.body;
    detach(body);
    // Cleared before the body is added again, so the pair filter already sees a mover.
    b.parked = false;
    --parked_;
    // Restored before adding: with a mass of 0 Bullet would still take the body as static and put
    // it to sleep.
    body.setMassProps(b.mass, to_bt(b.inertia_unit * b.mass));
    body.updateInertiaTensor();
    dynamics_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    body.setGravity(b.use_gravity ? dynamics_->getGravity() : btVector3(0, 0, 0));
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0.0f);
    list_awake(b);
    freeze_pairs(b, false);
    // What a joint ties to it wakes too: a link to a body at rest would hold it as if nailed.
    if (!joints_) return;
    // Waking spreads along chains of joints, one call per body. It ends even in a ring, because a
    // body is no longer parked by the time its neighbours are asked.
    std::vector<const btRigidBody*> linked;
    joints_->linked_to(&body, linked);
    for (const btRigidBody* other : linked)
        if (auto* e = static_cast<BodyEntry*>(other->getUserPointer())) unpark(*e);
}

// Kinematic bodies are skipped because they are kept active for good.
void PhysicsWorld::wake(BodyEntry& b) {
    if (!b.in_world || b.kinematic) return;
    if (b.parked)
        unpark(b);
    else
        b.body->activate(true);
}

void PhysicsWorld::note_pending(BodyEntry& b) {
    if (b.pending_listed) return;
    b.pending_listed = true;
    pending_.push_back(&b);
}

void PhysicsWorld::freeze_pairs(BodyEntry& b, bool frozen) {
    for (ColliderEntry* c : b.children)
        for (uint64_t key : c->pairs) {
            auto it = pairs_.find(key);
            // A pair already in the wanted state is left alone, so none enters the lists twice.
            if (it == pairs_.end() || it->second.frozen == frozen) continue;
            PairState& p = it->second;
            p.frozen = frozen;
            if (frozen) {
                if (p.trigger) frozen_triggers_.push_back(key);
            } else {
                if (p.trigger) std::erase(frozen_triggers_, key);
                // Found again in the next step, or over.
                live_.push_back(key);
            }
        }
}

void PhysicsWorld::wake_around(const btCollisionObject& o) {
    // The bounds the broadphase holds: a body's shape may already be gone with its collider.
    const btBroadphaseProxy* h = o.getBroadphaseHandle();
    // With nothing parked there is nobody to wake, which spares the search.
    if (parked_ == 0 || !h) return;
    // Bodies are only collected during the search and woken after it, because waking removes and
    // creates proxies in the tree being searched.
    struct Finder : btBroadphaseAabbCallback {
        std::vector<BodyEntry*> found;
        bool process(const btBroadphaseProxy* p) override {
            const auto* obj = static_cast<const btCollisionObject*>(p->m_clientObject);
            if (static_cast<ProxyKind>(obj->getUserIndex()) == ProxyKind::Body) {
                auto* b = static_cast<BodyEntry*>(obj->getUserPointer());
                if (b->parked) found.push_back(b);
            }
            return true;
        }
    } finder;
    // Compares bounds, not shapes, so a body that is merely close may wake as well.
    broadphase_->aabbTest(h->m_aabbMin, h->m_aabbMax, finder);
    std::sort(finder.found.begin(), finder.found.end(), [](auto* x, auto* y) { return x->id < y->id; });
    for (BodyEntry* b : finder.found) unpark(*b);
}

// ---- The step ---------------------------------------------------------------------------------

void PhysicsWorld::apply_pending(BodyEntry& b, float dt) {
    Rigidbody& rb = *b.rb;
    auto& lin = rb.pending_linear_;
    auto& ang = rb.pending_angular_;
    // Pushes on a kinematic body or one outside the world are discarded, not saved for later.
    if (!b.in_world || b.kinematic || (!lin.any && !ang.any)) {
        lin = {};
        ang = {};
        return;
    }
    // A push wakes it.
    unpark(b);
    // Reached only once the body is unparked: a parked one has zero inverse inertia, and a torque
    // would have no effect.
    btRigidBody& body = *b.body;
    if (lin.any) {
        // Forces act over the step and are divided by mass, impulses are only divided by mass, and
        // the last two ignore mass. With mass 2, dt 0.02, force 10, impulse 4 and velocity change
        // 1, the sum is 0.1 + 2 + 1 = 3.1.
        const Vec3 dv =
            lin.force * (dt / b.mass) + lin.impulse / b.mass + lin.acceleration * dt + lin.velocity_change;
        body.setLinearVelocity(body.getLinearVelocity() + to_bt(dv));
        body.activate(true);
    }
    if (ang.any && !b.freeze_rotation) {
        // Torques and angular impulses go through the inverse inertia in world axes; accelerations
        // and velocity changes are added as they are.
        const btVector3 dw = body.getInvInertiaTensorWorld() * to_bt(ang.force * dt + ang.impulse) +
                             to_bt(ang.acceleration * dt + ang.velocity_change);
        body.setAngularVelocity(body.getAngularVelocity() + dw);
        body.activate(true);
    }
    lin = {};
    ang = {};
}

void PhysicsWorld::write_back() {
    if (awake_order_stale_) {
        std::sort(awake_.begin(), awake_.end(), parents_first);
        awake_order_stale_ = false;
    }
    for (BodyEntry* b : awake_) {
        // Kinematic bodies take their pose from the scene, and sleeping ones have not moved, so
        // neither is written.
        if (b->kinematic || !b->body->isActive()) continue;
        Object& o = b->rb->object();
        const btTransform t = b->body->getWorldTransform() * b->principal.inverse();
        o.set_position_and_rotation(to_vec(t.getOrigin()), glm::normalize(to_quat(t.getRotation())));
        // Without this the next flush would take the write for a move by code and wake or shift
        // the body. The children's objects moved along with it, so their versions are recorded
        // too.
        b->seen_version = o.transform_version();
        for (ColliderEntry* c : b->children) c->seen_version = c->collider->object().transform_version();
    }
}

void PhysicsWorld::settle_moving() {
    for (size_t i = 0; i < moving_.size();) {
        ColliderEntry* c = moving_[i];
        // A version not seen yet means another move is waiting to be synced, and the count does
        // not rise. Each synced move sets it back to 0, so 50 quiet steps in a row are needed.
        if (c->collider->object().transform_version() != c->seen_version || ++c->still_steps < kSettleSteps) {
            ++i;
            continue;
        }
        c->moving = false;
        c->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        c->object->forceActivationState(ISLAND_SLEEPING);
        // The last entry fills the gap and is examined next, since the index does not advance. The
        // order of this list does not matter.
        moving_[i] = moving_.back();
        moving_.pop_back();
    }
}

void PhysicsWorld::step(float dt) {
    ++steps_;
    poll_fields();
    // Must precede the joints, which compare their constraints with the bodies as rebuilt here.
    flush();
    joints_->before_step();
    if (!pending_.empty()) {
        std::vector<BodyEntry*> pending;
        // Moved to a local list with the flags cleared, so a push noted while these are applied is
        // queued for the next step.
        pending.swap(pending_);
        for (BodyEntry* b : pending) {
            b->pending_listed = false;
            apply_pending(*b, dt);
        }
    }
    std::vector<std::pair<BodyEntry*, btVector3>> swept;
    // Runs after the pushes, which can wake bodies into this list and change their velocities.
    // What is stored is the velocity just before the solver acts.
    for (BodyEntry* b : awake_) {
        b->pre_velocity = b->kinematic ? Vec3(0.0f) : to_vec(b->body->getLinearVelocity());
        if (!b->kinematic && b->compound && b->detection == CollisionDetection::Continuous)
            swept.emplace_back(b, b->body->getCenterOfMassPosition());
    }
    // Zero substeps makes Bullet advance exactly once by dt, with no clock of its own and no
    // interpolation.
    dynamics_->stepSimulation(dt, 0);
    // Bullet's own sweep covers only single convex shapes, so continuous compounds are handled
    // here from their starting point. This precedes the write-back, which then reads the pose left
    // by it.
    for (auto& [b, from] : swept) clamp_swept(*b, from);
    write_back();
    settle_moving();
    track_pairs();
}

}  // namespace ld::detail
