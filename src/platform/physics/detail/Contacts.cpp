// Contacts and overlaps kept from one step to the next, and the callbacks they make.
#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "platform/core/World.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace ld::detail {

namespace {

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

}  // namespace

PairState* PhysicsWorld::add_pair(ColliderEntry& a, ColliderEntry& b, bool trigger) {
    const uint64_t key = pair_key(a.id, b.id);
    PairState& p = pairs_[key];
    p.a = a.id;
    p.b = b.id;
    p.ea = &a;
    p.eb = &b;
    p.trigger = trigger;
    a.pairs.push_back(key);
    b.pairs.push_back(key);
    return &p;
}

void PhysicsWorld::erase_pair(uint64_t key) {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) return;
    std::erase(it->second.ea->pairs, key);
    std::erase(it->second.eb->pairs, key);
    if (it->second.frozen && it->second.trigger) std::erase(frozen_triggers_, key);
    pairs_.erase(it);
}

void PhysicsWorld::forget_pairs(ColliderEntry& c) {
    const std::vector<uint64_t> keys = c.pairs;
    for (uint64_t key : keys) erase_pair(key);
}

Vec3 PhysicsWorld::velocity_of(const ColliderEntry& c) const {
    if (c.kind == ProxyKind::Controller)
        return static_cast<const CharacterController*>(c.collider)->velocity();
    if (BodyEntry* b = c.body; b && b->in_world)
        return b->kinematic ? to_vec(b->body->getLinearVelocity()) : b->pre_velocity;
    return Vec3(0.0f);
}

const ColliderEntry::Listeners& PhysicsWorld::listeners_of(ColliderEntry& c) {
    ColliderEntry::Listeners& l = c.listeners;
    const uint64_t version = world_.hierarchy_version();
    if (l.seen == version) return l;
    l = {};
    l.seen = version;
    // The components of its own object and of its body's hear of its contacts.
    auto scan = [&l](const Object& o) {
        for (const auto& comp : o.components()) {
            if (!comp->alive()) continue;
            if (dynamic_cast<TriggerHandler*>(comp.get())) l.triggers.push_back(comp.get());
            if (dynamic_cast<CollisionHandler*>(comp.get())) l.collisions.push_back(comp.get());
        }
    };
    const Object& o = c.collider->object();
    scan(o);
    if (Rigidbody* rb = c.collider->attached_body(); rb && &rb->object() != &o) scan(rb->object());
    return l;
}

namespace {

bool moves(const btCollisionObject* o) {
    return o->isActive() && o->hasContactResponse();
}

// Calls `f` with each listener that is still there to hear, as an H; a callback may change what
// the list holds, so it walks a copy.
template <class H, class F>
void each_listener(const std::vector<Component*>& list, F&& f) {
    if (list.empty()) return;
    const std::vector<Component*> copy = list;
    for (Component* c : copy) {
        if (!c->alive() || !c->active_and_enabled() || c->object().destroy_pending()) continue;
        if (auto* h = dynamic_cast<H*>(c)) f(*h);
    }
}

}  // namespace

namespace {

// The distance between two convex shapes' surfaces, their margins counted; below 0 they overlap.
float gap_between(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r)) return -1.0f;
    return r.distance - a.getMargin() - b.getMargin();
}

bool near_exactly(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

struct AnyContact : btCollisionWorld::ContactResultCallback {
    bool found = false;
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (p.getDistance() <= kContactOffset) found = true;
        return 0;
    }
};

}  // namespace

template <class F>
void PhysicsWorld::sense_triggers(F&& overlap) {
    if (!trigger_tree_.m_root) return;
    // Does `shape` at `place`, part of Bullet object `obj`, overlap trigger `t`?
    auto test = [&](const btCollisionShape& shape, const btTransform& place, btCollisionObject& obj,
                    ColliderEntry& t) {
        const btCollisionShape& ts = *t.object->getCollisionShape();
        if (shape.isConvex() && ts.isConvex())
            return gap_between(static_cast<const btConvexShape&>(shape), place, static_cast<const btConvexShape&>(ts),
                               t.object->getWorldTransform()) <= kContactOffset;
        AnyContact cb;
        dynamics_->contactPairTest(&obj, t.object.get(), cb);
        return cb.found;
    };
    struct Collect : btDbvt::ICollide {
        std::vector<ColliderEntry*> found;
        void Process(const btDbvtNode* leaf) override { found.push_back(static_cast<ColliderEntry*>(leaf->data)); }
    } near;
    auto reach = [&](const btCollisionObject& o) {
        near.found.clear();
        const btBroadphaseProxy* h = o.getBroadphaseHandle();
        if (h) trigger_tree_.collideTV(trigger_tree_.m_root, btDbvtVolume::FromMM(h->m_aabbMin, h->m_aabbMax), near);
        return !near.found.empty();
    };
    // What has not moved since it was last tested overlaps what it overlapped then.
    auto unchanged = [&](const void* who, const btTransform& at, Sensed*& out) {
        Sensed& s = sensed_[who];
        out = &s;
        if (s.valid && s.tree == trigger_tree_rev_ && near_exactly(s.at, at)) {
            for (auto [a, t] : s.overlaps) overlap(*a, *t);
            return true;
        }
        s = Sensed{at, trigger_tree_rev_, true, {}};
        return false;
    };
    // Capsules and the triggers bodies carry.
    for (ColliderEntry* s : sensors_) {
        if (!s->object) continue;
        Sensed* memo = nullptr;
        if (unchanged(s, s->object->getWorldTransform(), memo) || !reach(*s->object)) continue;
        const Object& mine = s->collider->object();
        for (ColliderEntry* t : near.found) {
            // The capsule does not meet what it carries.
            if (s->kind == ProxyKind::Controller && (t->owner == &mine || t->owner->is_descendant_of(mine))) continue;
            if (test(*s->object->getCollisionShape(), s->object->getWorldTransform(), *s->object, *t)) {
                memo->overlaps.emplace_back(s, t);
                overlap(*s, *t);
            }
        }
    }
    // Every shape of a body that moves (or is moved).
    for (BodyEntry* b : awake_) {
        if (b->children.empty()) continue;
        const btTransform& place = b->body->getWorldTransform();
        Sensed* memo = nullptr;
        if (unchanged(b, place, memo) || !reach(*b->body)) continue;
        for (ColliderEntry* t : near.found)
            for (ColliderEntry* c : b->children) {
                const bool hit = b->compound ? test(*b->compound->getChildShape(c->child_index),
                                                    place * b->compound->getChildTransform(c->child_index),
                                                    *b->body, *t)
                                             : test(*b->body->getCollisionShape(), place, *b->body, *t);
                if (hit) {
                    memo->overlaps.emplace_back(c, t);
                    overlap(*c, *t);
                }
            }
    }
}

void PhysicsWorld::track_pairs() {
    const uint64_t now = steps_;
    std::vector<uint64_t> seen;
    std::vector<PairState*> began;
    // Bodies at rest that something moving touched wake for the next step.
    std::vector<BodyEntry*> touched;
    // A contact or an overlap found this step; the contact's point, once.
    auto found = [&](ColliderEntry* c0, ColliderEntry* c1, const btManifoldPoint* pt) {
        const bool trigger = c0->built_trigger || c1->built_trigger;
        if (!trigger && !(c0->body && !c0->built_trigger) && !(c1->body && !c1->built_trigger)) return;
        const bool swapped = c0->id > c1->id;
        ColliderEntry* a = swapped ? c1 : c0;
        ColliderEntry* b = swapped ? c0 : c1;
        const uint64_t key = pair_key(a->id, b->id);
        auto it = pairs_.find(key);
        PairState* p = it == pairs_.end() ? add_pair(*a, *b, trigger) : &it->second;
        if (p->seen != now) {
            p->seen = now;
            seen.push_back(key);
            // New, or changed between touching and overlapping: it begins now.
            if (it == pairs_.end() || p->trigger != trigger) {
                p->trigger = trigger;
                p->points.clear();
                p->began = now;
                began.push_back(p);
            }
        }
        // Points count only in the step a contact begins in.
        if (trigger || p->began != now || !pt) return;
        // Bullet's normal points from body 1 towards body 0.
        const Vec3 n0 = to_vec(pt->m_normalWorldOnB);
        p->points.push_back(ContactPoint{(to_vec(pt->getPositionWorldOnA()) + to_vec(pt->getPositionWorldOnB())) * 0.5f,
                                         swapped ? -n0 : n0, pt->getDistance()});
    };
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (auto [rest, other] : {std::pair{o0, o1}, std::pair{o1, o0}})
            if (static_cast<ProxyKind>(rest->getUserIndex()) == ProxyKind::Body && moves(other) &&
                rest->hasContactResponse())
                if (auto* b = static_cast<BodyEntry*>(rest->getUserPointer()); b->parked) touched.push_back(b);
        // Bullet keeps a point of a pair taken apart in one go along its contact normal (a
        // teleport out of a trigger) until its broadphase lets go of the pair, some steps later:
        // a trigger no longer overlapped is left. (Solid contacts keep theirs: a fast body held at
        // the surface it hit may sit just outside it.)
        int apart = -1;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kContactOffset) continue;
            ColliderEntry* c0 = collider_of(o0, pt.m_index0);
            ColliderEntry* c1 = collider_of(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0->built_trigger || c1->built_trigger) {
                if (apart < 0) apart = bounds_overlap(*o0, *o1) ? 0 : 1;
                if (apart == 1) continue;
            }
            found(c0, c1, &pt);
        }
    }
    sense_triggers([&](ColliderEntry& a, ColliderEntry& t) { found(&a, &t, nullptr); });

    enum class Phase { Enter, Stay, Exit };
    struct Event {
        uint64_t key;
        Phase phase;
        bool trigger;
        uint32_t a, b;
        Ref<Collider> ca, cb;
        std::vector<ContactPoint> points;
        Vec3 va{0.0f}, vb{0.0f};
    };
    std::vector<Event> events, exits;
    Trace& trace = world_.trace();
    const bool tracing = service_.trace_contacts() && trace.on();
    auto event = [&](uint64_t key, const PairState& p, Phase phase, std::vector<Event>& into) {
        ColliderEntry* a = p.ea;
        ColliderEntry* b = p.eb;
        // Nobody to tell and nothing to trace: the pair is kept, the event is not made.
        auto deaf = [&](ColliderEntry& c) {
            const ColliderEntry::Listeners& l = listeners_of(c);
            return p.trigger ? l.triggers.empty() : l.collisions.empty();
        };
        if ((phase == Phase::Stay || !tracing) && deaf(*a) && deaf(*b)) return;
        const bool enter = phase == Phase::Enter;
        into.push_back(Event{key, phase, p.trigger, p.a, p.b, Ref<Collider>(a->collider), Ref<Collider>(b->collider),
                             enter ? p.points : std::vector<ContactPoint>{},
                             enter ? velocity_of(*a) : Vec3(0.0f), enter ? velocity_of(*b) : Vec3(0.0f)});
    };
    for (PairState* p : began) event(pair_key(p->a, p->b), *p, Phase::Enter, events);
    for (uint64_t key : seen) {
        PairState& p = pairs_.at(key);
        if (p.trigger && p.began != now) event(key, p, Phase::Stay, events);
    }
    // Overlaps held by bodies at rest go on being reported.
    for (uint64_t key : frozen_triggers_) {
        PairState& p = pairs_.at(key);
        if (p.seen != now) event(key, p, Phase::Stay, events);
    }
    for (uint64_t key : live_) {
        auto it = pairs_.find(key);
        if (it == pairs_.end() || it->second.frozen || it->second.seen == now) continue;
        event(key, it->second, Phase::Exit, exits);
        erase_pair(key);
    }
    live_.swap(seen);
    auto by_key = [](const Event& x, const Event& y) { return x.key < y.key; };
    std::sort(events.begin(), events.end(), by_key);
    std::sort(exits.begin(), exits.end(), by_key);
    for (Event& e : exits) events.push_back(std::move(e));

    // What Bullet put to sleep leaves the simulation; what something moving touched comes back.
    for (size_t i = 0; i < awake_.size();) {
        BodyEntry* b = awake_[i];
        if (!b->kinematic && b->body->getActivationState() == ISLAND_SLEEPING)
            park(*b);
        else
            ++i;
    }
    std::sort(touched.begin(), touched.end(), [](auto* x, auto* y) { return x->id < y->id; });
    for (BodyEntry* b : touched) unpark(*b);

    // Each side is told only while both are still there and still collide.
    auto live = [](const Ref<Collider>& r, uint32_t id) {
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
            ColliderEntry& entry = *self.physics_entry();
            if (e.trigger) {
                each_listener<TriggerHandler>(listeners_of(entry).triggers, [&](TriggerHandler& h) {
                    if (!other_ref) return;
                    if (e.phase == Phase::Enter)
                        h.on_trigger_enter(other);
                    else if (e.phase == Phase::Stay)
                        h.on_trigger_stay(other);
                    else
                        h.on_trigger_exit(other);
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
            each_listener<CollisionHandler>(listeners_of(entry).collisions, [&](CollisionHandler& h) {
                if (!other_ref) return;
                if (e.phase == Phase::Enter)
                    h.on_collision_enter(col);
                else
                    h.on_collision_exit(col);
            });
        }
    }
}

}  // namespace ld::detail
