#pragma once
// Private to the engine's physics and navigation code: the Bullet world behind the Physics service.
// Nothing here may reach a header that game code includes.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contacts.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/Joints.h"

namespace ld {
class World;
}

namespace ld::detail {

inline btVector3 to_bt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 to_vec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion to_bt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat to_quat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform to_bt(Vec3 p, Quat q) {
    return btTransform(to_bt(q), to_bt(p));
}

// Contacts closer than this count as touching (Bullet keeps points a little apart too).
inline constexpr float kContactOffset = 0.01f;

struct BodyEntry;

// Calls `f` with every active, enabled component of `o` that implements handler H.
template <class H, class F>
void each_handler(Object& o, F&& f) {
    if (!o.alive() || o.destroy_pending() || !o.active_in_scene()) return;
    const auto& comps = o.components();
    // Handlers may add components; index, do not iterate.
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->alive() || !c->active_and_enabled()) continue;
        if (auto* h = dynamic_cast<H*>(c)) f(*h);
    }
}

// The Bullet shape of one collider and the data it points into.
struct ShapeData {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    float volume = 0.0f;
    Vec3 half_extents{0.0f};
};

// What a Bullet collision object stands for (its user index).
enum class ProxyKind : int { Fixed = 1, Trigger = 2, Body = 3, Controller = 4 };

struct ColliderEntry {
    Collider* collider = nullptr;
    const Object* owner = nullptr;  // the collider's object
    uint32_t id = 0;
    bool dirty = true;
    bool dirty_listed = false;

    // What the shape was built from.
    Collider::Shape built;
    Vec3 built_scale{1.0f};
    bool built_trigger = false;
    bool built_for_body = false;
    std::unique_ptr<ShapeData> shape;

    // Where it is: a child of its body's compound, or a collision object of its own.
    BodyEntry* body = nullptr;
    int child_index = -1;
    btTransform local = btTransform::getIdentity();  // in its body's object frame
    std::unique_ptr<btCollisionObject> object;
    ProxyKind kind = ProxyKind::Fixed;
    btDbvtNode* leaf = nullptr;  // a trigger of its own: its place in the trigger tree
    bool sensing = false;        // a capsule or a body's trigger: tested against the trigger tree

    uint64_t seen_version = 0;
    Object* seen_parent = nullptr;
    // A fixed collider that code or animation moves wakes bodies it touches while it moves.
    bool moving = false;
    int still_steps = 0;

    std::vector<uint64_t> pairs;  // the keys of the pairs it is in

    // The components told of its contacts, as they were at a version of the world's hierarchy.
    struct Listeners {
        uint64_t seen = 0;
        std::vector<Component*> triggers, collisions;
    };
    Listeners listeners;
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    uint32_t id = 0;
    bool dirty = true;
    bool dirty_listed = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> point_shape;          // a body without colliders still falls
    std::vector<ColliderEntry*> children;                // in compound order
    btTransform principal = btTransform::getIdentity();  // centre of mass in the object's frame
    bool in_world = false;  // in Bullet: stepped, or asleep and parked
    // Asleep: out of the simulation and left in the broadphase as a fixed shape, so it costs no
    // step at all; it wakes on contact with anything that moves, on a push and when it is moved.
    bool parked = false;
    bool awake_listed = false;
    bool pending_listed = false;
    uint64_t seen_version = 0;
    Object* seen_parent = nullptr;
    int depth = 0;
    uint32_t builds = 0;  // each rebuild may move its centre of mass: joints build their links anew

    // Field values last applied.
    bool kinematic = false;
    float mass = 1.0f, drag = 0.0f, angular_drag = 0.0f;
    bool use_gravity = true, freeze_rotation = false;
    float friction = 0.5f, rolling_friction = 0.0f;
    float sleep_velocity = 0.8f, sleep_angular_velocity = 1.0f;
    CollisionDetection detection = CollisionDetection::Discrete;
    Vec3 inertia_unit{1.0f};  // local inertia per kilogram
    float min_extent = 1.0f;

    Vec3 pre_velocity{0.0f};
};

// What a mover overlapped among the standing triggers, kept while neither it nor the trigger tree
// changed: what stands still is not tested again.
struct Sensed {
    btTransform at = btTransform::getIdentity();
    uint64_t tree = 0;  // the trigger tree's revision
    bool valid = false;
    std::vector<std::pair<ColliderEntry*, ColliderEntry*>> overlaps;  // (its collider, the trigger)
};

// One contact or overlap, as kept from one step to the next.
struct PairState {
    uint32_t a = 0, b = 0;  // collider ids, a < b
    ColliderEntry* ea = nullptr;  // their entries (a pair goes with either of them)
    ColliderEntry* eb = nullptr;
    bool trigger = false;
    // It involves a parked body: it holds, unseen, until that body wakes.
    bool frozen = false;
    uint64_t seen = 0;                 // the step it was last found in
    uint64_t began = 0;                // the step it began in
    std::vector<ContactPoint> points;  // as `a` sees them, in the step it began
};

// Objects with physics entries: what to bring up to date when one of them moves.
struct ObjectEntries {
    BodyEntry* body = nullptr;
    std::vector<ColliderEntry*> colliders;
};

class PhysicsWorld {
public:
    PhysicsWorld(World& world, Physics& service);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    World& world() const noexcept { return world_; }

    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void add_body(Rigidbody& rb);
    void remove_body(Rigidbody& rb);

    // Bring Bullet up to date with the scene: colliders and bodies enabled, disabled or changed,
    // and objects moved by code or animation. Only what changed is looked at.
    void flush();
    // A body's fields (set_kinematic and the like), and a collider's own, applied at once.
    void refresh(BodyEntry& b);
    void refresh(ColliderEntry& c);
    void step(float dt);
    void set_gravity(Vec3 g);

    // A parked body wakes; forces added to a body wait for the next step.
    void wake(BodyEntry& b);
    void note_pending(BodyEntry& b);

    struct QueryFilter {
        LayerMask mask = LayerMask::everything();
        bool triggers = true;
        const Object* self = nullptr;  // never hit, nor anything below it
    };
    RaycastHit raycast(Vec3 origin, Vec3 direction, float max_distance, QueryFilter filter);
    // The same without bringing Bullet up to date first (inside a move, which already did).
    RaycastHit cast_ray(Vec3 origin, Vec3 direction, float max_distance, QueryFilter filter) const;
    RaycastHit sphere_cast(Vec3 origin, float radius, Vec3 direction, float max_distance, QueryFilter filter);

    // The character capsule.
    struct SweepHit {
        bool hit = false;
        float distance = 0.0f;
        Vec3 point{0.0f};
        Vec3 normal{0.0f};
        ColliderEntry* other = nullptr;
    };
    SweepHit sweep_controller(ColliderEntry& self, Vec3 from, Vec3 direction, float distance);
    // Pushed out of fixed and kinematic shapes it overlaps (bodies make room by themselves).
    Vec3 depenetrate_controller(ColliderEntry& self, Vec3 center);
    void place_controller(ColliderEntry& self, Vec3 center);
    Vec3 controller_center(const ColliderEntry& self) const;

    // Body access for Rigidbody and the joints.
    btRigidBody* bullet_body(const Rigidbody& rb) const;
    BodyEntry* body_entry(const Rigidbody& rb) const noexcept { return rb.entry_; }
    // None while the world is being taken down.
    Joints* joints() noexcept { return joints_.get(); }

    // What a Bullet object and a child or triangle index stand for.
    ColliderEntry* collider_of(const btCollisionObject* o, int child_index) const;
    ColliderEntry* find(uint32_t id) const;

    // Casts that stop at triggers also look in the tree of standing triggers.
    void cast_ray_at_triggers(const btVector3& from, const btVector3& to,
                              btCollisionWorld::RayResultCallback& cb) const;
    void sweep_at_triggers(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                           btCollisionWorld::ConvexResultCallback& cb) const;

    // How many bodies are stepped, and how many are parked (for tests and benchmarks).
    size_t awake_bodies() const noexcept { return awake_.size(); }
    size_t parked_bodies() const noexcept { return parked_; }

private:
    bool pair_wanted(const btCollisionObject* a, const btCollisionObject* b) const;
    struct Filter;
    friend struct Filter;

    // Colliders of their own and parked bodies live in the broadphase only: Bullet's per-object
    // loops of each step then see only the bodies it simulates.
    void attach(btCollisionObject& o);
    void detach(btCollisionObject& o);
    void mark_dirty(ColliderEntry& c);
    void mark_dirty(BodyEntry& b);
    void watch(const Object& o, ColliderEntry* c, BodyEntry* b);
    void unwatch(const Object& o, ColliderEntry* c, BodyEntry* b);
    bool fields_changed(ColliderEntry& c) const;
    void poll_fields();
    void sync_moved();
    void list_awake(BodyEntry& b);
    void unlist_awake(BodyEntry& b);
    void park(BodyEntry& b);
    void unpark(BodyEntry& b);
    void freeze_pairs(BodyEntry& b, bool frozen);
    // Wakes the parked bodies whose bounds meet `o`'s (its support moved or went away).
    void wake_around(const btCollisionObject& o);
    // Triggers that stand on their own are kept out of the broadphase in a tree of their own:
    // casts that ignore triggers, and the capsule's sweeps, never meet them, and each step only
    // what moves is tested against the ones it reaches.
    static bool standing_trigger(const ColliderEntry& c) { return c.kind == ProxyKind::Trigger && !c.body; }
    void place_in_trigger_tree(ColliderEntry& c);
    // Calls `overlap(a, b)` for each mover's collider `a` overlapping a standing trigger `b`.
    template <class F>
    void sense_triggers(F&& overlap);

    void resolve(ColliderEntry& c);
    void unplace(ColliderEntry& c);
    void place_standalone(ColliderEntry& c);
    void rebuild_body(BodyEntry& b);
    void remove_from_world(BodyEntry& b);
    void sync_fields(BodyEntry& b);
    void sync_transform(ColliderEntry& c);
    void sync_transform(BodyEntry& b);
    btTransform standalone_transform(const ColliderEntry& c) const;
    btTransform local_in_body(const ColliderEntry& c, const BodyEntry& b) const;
    bool build_shape(ColliderEntry& c, bool for_body);
    void apply_pending(BodyEntry& b, float dt);
    // Continuous detection for a body of several shapes, which Bullet does not sweep itself.
    void clamp_swept(BodyEntry& b, const btVector3& from);
    void write_back();
    void settle_moving();
    void track_pairs();
    PairState* add_pair(ColliderEntry& a, ColliderEntry& b, bool trigger);
    void erase_pair(uint64_t key);
    void forget_pairs(ColliderEntry& c);
    const ColliderEntry::Listeners& listeners_of(ColliderEntry& c);
    Vec3 velocity_of(const ColliderEntry& c) const;

    World& world_;
    Physics& service_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<Filter> filter_;
    std::unique_ptr<Joints> joints_;

    uint32_t next_id_ = 1;
    std::vector<std::unique_ptr<ColliderEntry>> colliders_;  // in id order
    std::vector<std::unique_ptr<BodyEntry>> bodies_;         // in id order
    std::unordered_map<const Object*, ObjectEntries> by_object_;
    std::vector<Object*> moved_;  // taken from the world at each flush
    std::vector<ColliderEntry*> dirty_colliders_;
    std::vector<BodyEntry*> dirty_bodies_;
    std::vector<BodyEntry*> awake_;     // in the simulation: parents before children
    std::vector<BodyEntry*> pending_;   // forces to add at the next step
    std::vector<ColliderEntry*> moving_;
    std::vector<BodyEntry*> to_wake_;   // touched by something that moves in the last step
    size_t parked_ = 0;
    bool awake_order_stale_ = false;
    size_t poll_cursor_ = 0;
    uint64_t steps_ = 0;

    btDbvt trigger_tree_;
    uint64_t trigger_tree_rev_ = 1;
    std::vector<ColliderEntry*> sensors_;
    std::unordered_map<const void*, Sensed> sensed_;  // by sensor entry or body entry

    std::unordered_map<uint64_t, PairState> pairs_;
    std::vector<uint64_t> live_;             // pairs found in the last step
    std::vector<uint64_t> frozen_triggers_;  // overlaps held by parked bodies: they stay each step
};

}  // namespace ld::detail
