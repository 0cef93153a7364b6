#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace ld {

namespace {

using detail::PhysicsWorld;

struct Touched {
    Ref<Collider> collider;
    uint32_t id = 0;
    Vec3 point{0.0f}, normal{0.0f};
};

// One move of the capsule: up (with the step), sideways with sliding, then down.
class Motor {
public:
    Motor(PhysicsWorld& pw, detail::ColliderEntry& self, const CharacterController& cc)
        : pw_(pw),
          self_(self),
          skin_(std::max(cc.skin_width, 0.001f)),
          cos_slope_(std::cos(glm::radians(std::clamp(cc.slope_limit, 0.0f, 90.0f)))),
          step_(std::max(cc.step_offset, 0.0f)) {
        const auto* capsule = static_cast<const btCapsuleShape*>(self.shape->shape.get());
        bottom_ = capsule->getHalfHeight() + capsule->getRadius();
    }

    Vec3 pos{0.0f};
    CollisionFlags flags = CollisionFlags::None;
    std::vector<Touched> touches;

    void run(Vec3 motion, bool allow_step) {
        foot_ = pos.y - bottom_;
        const float up = std::max(motion.y, 0.0f), down = std::max(-motion.y, 0.0f);
        const Vec3 side{motion.x, 0.0f, motion.z};
        const bool sideways = glm::length(side) > 1e-6f;
        const float step = (allow_step && up == 0.0f && sideways) ? step_ : 0.0f;
        float lifted = 0.0f;
        if (up + step > 0.0f) {
            PhysicsWorld::SweepHit h;
            const float t = sweep(kUp, up + step, h);
            pos.y += t;
            lifted = std::max(0.0f, t - up);
            // Only a real rise touches a ceiling; the step's probe does not.
            if (h.hit && up > 0.0f && h.distance <= up + skin_ + 1e-4f) note(h, CollisionFlags::Above);
        }
        if (sideways) slide(side, true);
        const float fall = down + lifted;
        if (fall > 0.0f) {
            PhysicsWorld::SweepHit h;
            const float t = sweep(-kUp, fall, h);
            pos.y -= t;
            if (h.hit) {
                const Vec3 face = face_under(h);
                // A step is only as high as the step offset above where the feet started.
                if (lifted > 0.0f && h.point.y > foot_ + step_ + 1e-3f) landed_steep = true;
                if (walkable(face)) {
                    note(h, CollisionFlags::Below);
                } else {
                    landed_steep = landed_steep || lifted > 0.0f;
                    note(h, CollisionFlags::Sides);
                    // Too steep to stand on: the rest of the fall runs down the slope.
                    Vec3 rest = -kUp * (fall - t);
                    rest -= face * glm::dot(rest, face);
                    if (glm::length(rest) > 1e-6f) slide(rest, false);
                }
            }
        }
    }

    bool landed_steep = false;

private:
    bool walkable(Vec3 n) const { return n.y >= cos_slope_ - 1e-4f; }

    void note(const PhysicsWorld::SweepHit& h, CollisionFlags f) {
        flags |= f;
        const uint32_t id = h.other->id;
        for (const Touched& t : touches)
            if (t.id == id) return;
        touches.push_back(Touched{Ref<Collider>(h.other->collider), id, h.point, h.normal});
    }

    // The slope of the surface at a contact: a capsule resting on an edge touches it at an angle,
    // but stands on the face beyond it.
    Vec3 face_under(const PhysicsWorld::SweepHit& h) const {
        Vec3 out{h.point.x - pos.x, 0.0f, h.point.z - pos.z};
        out = glm::length(out) > 1e-4f ? glm::normalize(out) * 0.02f : Vec3(0.0f);
        const RaycastHit r =
            pw_.cast_ray(h.point + out + kUp * 0.05f, -kUp, 0.1f,
                         {LayerMask::everything(), false, self_.owner});
        return r ? r.normal : h.normal;
    }

    // Moves up to `dist` along `dir`, stopping a skin's width short of what it meets.
    float sweep(Vec3 dir, float dist, PhysicsWorld::SweepHit& h) {
        h = pw_.sweep_controller(self_, pos, dir, dist + skin_);
        if (!h.hit) return dist;
        const float facing = std::max(-glm::dot(dir, h.normal), 0.05f);
        return std::clamp(h.distance - skin_ / facing, 0.0f, dist);
    }

    // Moves along `motion`, sliding along what it meets. Sideways, anything too steep to walk up
    // is a wall and stops only the sideways part.
    void slide(Vec3 motion, bool sideways) {
        const Vec3 first = glm::normalize(motion);
        Vec3 remaining = motion;
        for (int i = 0; i < 4; ++i) {
            const float dist = glm::length(remaining);
            if (dist < 1e-6f) break;
            const Vec3 dir = remaining / dist;
            PhysicsWorld::SweepHit h;
            const float t = sweep(dir, dist, h);
            pos += dir * t;
            if (!h.hit) break;
            note(h, sideways || !walkable(h.normal) ? CollisionFlags::Sides : CollisionFlags::Below);
            Vec3 n = h.normal;
            const bool wall = sideways && !walkable(n);
            if (wall) {
                const Vec3 flat{n.x, 0.0f, n.z};
                if (glm::length(flat) > 1e-4f) n = glm::normalize(flat);
            }
            Vec3 rest = dir * (dist - t);
            rest -= n * glm::dot(rest, n);
            if (wall) rest.y = 0.0f;
            // Never back the way it came (corners would make it shake).
            if (glm::dot(rest, first) <= 1e-6f) break;
            remaining = rest;
        }
    }

    PhysicsWorld& pw_;
    detail::ColliderEntry& self_;
    float skin_, cos_slope_, step_;
    float bottom_ = 0.0f;  // from the capsule's centre to its lowest point
    float foot_ = 0.0f;    // height of the lowest point before the move
};

}  // namespace

Collider::Shape CharacterController::shape() const {
    Shape s;
    s.kind = Shape::Kind::Controller;
    s.radius = radius;
    s.height = height;
    return s;
}

CollisionFlags CharacterController::move(Vec3 motion) {
    if (!active_and_enabled() || !physics_entry()) return CollisionFlags::None;
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        log_warn_once("cc-nan:" + object().path(), object().path(),
                      ": CharacterController.move given a motion that is not a number; ignored");
        return flags_;
    }
    if (held) {
        // A small probe down keeps the ground under it known while it stands still.
        motion = Vec3(0.0f, std::min(motion.y, -skin_width), 0.0f);
    }
    Physics& physics = world().service<Physics>();
    PhysicsWorld& pw = physics.impl();
    // Its own size may have changed (crouching) since the last step.
    if (physics_entry()->built != shape())
        pw.refresh(*physics_entry());
    else
        pw.flush();
    detail::ColliderEntry* self = physics_entry();
    if (!self || !self->object) return CollisionFlags::None;
    Object& o = object();
    const Vec3 start = pw.controller_center(*self);
    const Vec3 offset = start - o.position();
    const Vec3 from = pw.depenetrate_controller(*self, start);

    Motor stepping(pw, *self, *this);
    stepping.pos = from;
    stepping.run(motion, true);
    // A step onto a slope too steep to stand on is no step.
    Motor plain(pw, *self, *this);
    if (stepping.landed_steep) {
        plain.pos = from;
        plain.run(motion, false);
    }
    Motor& m = stepping.landed_steep ? plain : stepping;

    o.set_position(m.pos - offset);
    pw.place_controller(*self, m.pos);
    const float dt = time().delta();
    velocity_ = dt > 0.0f ? (m.pos - start) / dt : Vec3(0.0f);
    flags_ = m.flags;

    Trace& trace = world().trace();
    const bool tracing = physics.trace_contacts() && trace.on();
    const float length = glm::length(motion);
    const Vec3 direction = length > 1e-9f ? motion / length : Vec3(0.0f);
    for (const Touched& t : m.touches) {
        Collider* c = t.collider.get();
        if (!c || !c->active_and_enabled() || !alive()) continue;
        ControllerColliderHit hit;
        hit.controller = this;
        hit.collider = c;
        hit.body = c->attached_body();
        hit.object = &c->object();
        hit.point = t.point;
        hit.normal = t.normal;
        hit.move_direction = direction;
        hit.move_length = length;
        if (tracing)
            trace.emit("controller_hit",
                       {{"object", o.path()}, {"other", c->object().path()}, {"point", t.point}});
        detail::each_handler<ControllerHitHandler>(o, [&](ControllerHitHandler& h) {
            if (t.collider) h.on_controller_collider_hit(hit);
        });
    }
    return flags_;
}

LD_COMPONENT(CharacterController, c) {
    c.help("The walking capsule moved by code: slides along walls, climbs steps, reports where it touched");
    c.field("center", &CharacterController::center, "Centre of the capsule in the object's local space");
    c.field("height", &CharacterController::height, "Height from end to end");
    c.field("radius", &CharacterController::radius, "Radius");
    c.field("stepOffset", &CharacterController::step_offset, "Tallest step it climbs without jumping");
    c.field("slopeLimit", &CharacterController::slope_limit, "Steepest slope in degrees it walks up");
    c.field("skinWidth", &CharacterController::skin_width, "Gap it keeps from surfaces");
}

}  // namespace ld
