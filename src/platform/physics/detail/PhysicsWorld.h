#pragma once
// Private to the engine's physics and navigation code: the Bullet world behind the Physics service.
// Nothing here may reach a header that game code includes.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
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

    uint64_t seen_version = 0;
    Object* seen_parent = nullptr;
    // A fixed collider that code or animation moves wakes bodies it touches while it moves.
    bool moving = false;
    int still_steps = 0;
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    uint32_t id = 0;
    bool dirty = true;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> point_shape;          // a body without colliders still falls
    std::vector<ColliderEntry*> children;                // in compound order
    btTransform principal = btTransform::getIdentity();  // centre of mass in the object's frame
    bool in_world = false;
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

// One contact or overlap, as kept from one step to the next.
struct PairState {
    uint32_t a = 0, b = 0;  // collider ids, a < b
    bool trigger = false;
    std::vector<ContactPoint> points;  // as `a` sees them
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

    // Bring Bullet up to date with the scene: colliders and bodies enabled or disabled, objects
    // moved by code or animation, and (with `fields`) changed component fields.
    void flush(bool fields = false);
    void step(float dt);
    void set_gravity(Vec3 g);

    struct QueryFilter {
        LayerMask mask = LayerMask::everything();
        bool triggers = true;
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

private:
    bool pair_wanted(const btCollisionObject* a, const btCollisionObject* b) const;
    struct Filter;
    friend struct Filter;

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
    void collect_pairs(std::map<uint64_t, PairState>& out) const;
    void dispatch(const std::map<uint64_t, PairState>& current);
    void forget_pairs(uint32_t id);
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
    std::vector<BodyEntry*> write_order_;                    // parents before children
    bool any_dirty_ = true;
    bool write_order_stale_ = false;
    std::map<uint64_t, PairState> pairs_;
};

}  // namespace ld::detail
