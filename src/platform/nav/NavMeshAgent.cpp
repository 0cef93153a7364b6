/*
 * Moves an object along the navigation mesh. set_destination records the wish and plans at once if
 * it can; otherwise the wish stays pending and step, which Navigation drives, retries it. place
 * ties the agent to a polygon of the current mesh, plan needs that polygon to search from, and
 * refresh_corners turns the resulting corridor into the corners and distance that step steers and
 * brakes by. They all share one AgentState, where the mesh generation and the object's transform
 * version tell when the placement is out of date.
 */
#include "platform/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/nav/Navigation.h"
#include "platform/nav/detail/NavMesh.h"
#include "platform/physics/Physics.h"

namespace ld {

namespace detail {

// What the agent knows between steps. The position here is the point on the mesh; the object
// itself stands base_offset above it, lowered to the floor where a collider says so.
struct AgentState {
    NavCorridor corridor;
    bool placed = false;  // stands on the mesh of `generation`
    // Polygon references belong to one build of the mesh, so a different generation means the
    // corridor has to be started anew.
    uint64_t generation = 0;
    bool wants = false;    // a destination is set
    bool pending = false;  // ... but not planned yet
    bool has_path = false;
    bool partial = false;
    Vec3 destination{0.0f};  // as asked
    Vec3 position{0.0f};     // on the mesh
    Vec3 velocity{0.0f};
    // The object's transform version after the agent's own last move; a different one means other
    // code has moved the object.
    uint64_t seen_version = 0;
    std::vector<Vec3> corners;
    float remaining = NavMeshAgent::kUnknown;
    // Seconds in a row spent hardly moving while wanting to.
    float stuck = 0.0f;

    AgentState() { corridor.init(256); }
};

}  // namespace detail

namespace {

// How far from the mesh an agent or a destination may be and still be put on it.
const Vec3 kReach{2.0f, 3.0f, 2.0f};
// Wanting to move but hardly moving for this long means the way is blocked: plan again.
constexpr float kStuckSeconds = 0.5f;

// Recast rounds surfaces up to its sampling height; the colliders below say where the floor is.
Vec3 on_floor(const Object& agent, Vec3 p, float tolerance) {
    Physics* physics = agent.world().find_service<Physics>();
    if (!physics) return p;
    // The point is only ever lowered, and by no more than the tolerance. With p.y 1.0 and
    // tolerance 0.2, a floor at 0.85 is taken and one at 0.7 is ignored. Bodies that are not
    // kinematic are ignored too, so the agent does not settle onto loose things.
    const RaycastHit hit = physics->raycast(p + Vec3(0, 0.05f, 0), Vec3(0, -1, 0), 2.0f * tolerance + 0.05f,
                                            layers::default_raycast(), QueryTriggers::Ignore, &agent);
    if (hit && hit.point.y <= p.y + 1e-4f && hit.point.y >= p.y - tolerance - 1e-3f &&
        (!hit.body || hit.body->is_kinematic))
        p.y = hit.point.y;
    return p;
}

Quat rotate_towards(Quat from, Quat to, float max_degrees) {
    // A quaternion and its negative are the same rotation, so abs picks the shorter turn; the
    // clamp keeps rounding from pushing acos out of its domain.
    float d = std::clamp(std::abs(glm::dot(from, to)), 0.0f, 1.0f);
    const float angle = glm::degrees(2.0f * std::acos(d));
    if (angle <= max_degrees || angle < 1e-4f) return to;
    // Goes the allowed share of the way: 90 degrees apart with 2 allowed gives a fraction of 2/90.
    return glm::normalize(glm::slerp(from, to, max_degrees / angle));
}

}  // namespace

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<detail::AgentState>()) {}
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::on_enable() {
    if (!state_) state_ = std::make_unique<detail::AgentState>();
    world().service<Navigation>().add_agent(*this);
}

// Only the velocity is dropped. Destination and path stay in the state, so an agent enabled again
// carries on from a standstill.
void NavMeshAgent::on_disable() {
    if (auto* n = world().find_service<Navigation>()) n->remove_agent(*this);
    if (state_) state_->velocity = Vec3(0.0f);
}

// Starts a new corridor at the mesh point nearest to `near`, which throws away the old path. The
// wish for a destination is left alone, so the caller has to plan again.
bool NavMeshAgent::place(Vec3 near) {
    auto& s = *state_;
    Navigation* nav = world().find_service<Navigation>();
    detail::NavMesh* mesh = nav ? nav->mesh() : nullptr;
    s.placed = false;
    if (!mesh) return false;
    detail::PolyRef ref;
    Vec3 on;
    if (!mesh->nearest(near, kReach, ref, on)) {
        log_warn_once("agent-off:" + object().path(), object().path(),
                      ": NavMeshAgent is not near the navigation mesh");
        return false;
    }
    s.corridor.reset(ref, detail::to_dt(on));
    s.position = on;
    s.placed = true;
    s.generation = nav->generation();
    s.has_path = false;
    s.corners.clear();
    s.remaining = kUnknown;
    return true;
}

// Searches a route from the corridor's first polygon, so place must have succeeded before. Without
// a mesh or a placement the request stays pending and step tries again; an unreachable destination
// does not, and waits for a new placement or a new set_destination.
bool NavMeshAgent::plan() {
    auto& s = *state_;
    s.pending = false;
    s.has_path = false;
    s.partial = false;
    s.corners.clear();
    s.remaining = kUnknown;
    s.stuck = 0.0f;
    Navigation* nav = world().find_service<Navigation>();
    detail::NavMesh* mesh = nav ? nav->mesh() : nullptr;
    if (!mesh || !s.placed) {
        s.pending = true;
        return false;
    }
    detail::NavQuery& q = mesh->query();
    detail::PolyRef end_ref;
    Vec3 end;
    if (!mesh->nearest(s.destination, kReach, end_ref, end)) {
        if (world().trace().on())
            world().trace().emit("agent_path", {{"object", object().path()}, {"status", "unreachable"}});
        return false;
    }
    constexpr int kMax = 256;
    detail::PolyRef polys[kMax];
    int n = 0;
    s.corridor.reset(s.corridor.getFirstPoly(), detail::to_dt(s.position));
    const detail::NavStatus st = q.findPath(s.corridor.getFirstPoly(), end_ref, detail::to_dt(s.position),
                                   detail::to_dt(end), &mesh->filter(), polys, &n, kMax);
    if (detail::nav_failed(st) || n == 0) return false;
    // The search can end on another polygon than the one asked for. The target is then pulled onto
    // the last polygon reached, so that the corridor's target lies inside the corridor.
    s.partial = polys[n - 1] != end_ref || (st & detail::kNavPartialResult);
    if (s.partial) {
        float c[3];
        q.closestPointOnPoly(polys[n - 1], detail::to_dt(end), c, nullptr);
        end = detail::from_dt(c);
    }
    s.corridor.setCorridor(detail::to_dt(end), polys, n);
    s.has_path = true;
    refresh_corners();
    if (world().trace().on())
        world().trace().emit("agent_path", {{"object", object().path()},
                                            {"status", s.partial ? "partial" : "complete"},
                                            {"corners", static_cast<int>(s.corners.size())},
                                            {"length", s.remaining}});
    return true;
}

// Adds up the way from the agent through each corner: from (0,0,0) by (3,0,0) to (3,0,4) leaves 3
// + 4 = 7.
void NavMeshAgent::refresh_corners() {
    auto& s = *state_;
    s.corners.clear();
    if (!s.has_path) {
        s.remaining = kUnknown;
        return;
    }
    Navigation* nav = world().find_service<Navigation>();
    detail::NavMesh* mesh = nav ? nav->mesh() : nullptr;
    if (!mesh) return;
    constexpr int kMax = 32;
    float verts[kMax * 3];
    unsigned char flags[kMax];
    detail::PolyRef polys[kMax];
    const int n = s.corridor.findCorners(verts, flags, polys, kMax, &mesh->query(), &mesh->filter());
    float d = 0.0f;
    Vec3 from = s.position;
    for (int i = 0; i < n; ++i) {
        const Vec3 c = detail::from_dt(verts + i * 3);
        d += glm::distance(from, c);
        from = c;
        s.corners.push_back(c);
    }
    // More corners than asked for: the rest of the way counts at least as a straight line.
    if (n == kMax && !(flags[n - 1] & detail::kStraightPathEnd))
        d += glm::distance(from, detail::from_dt(s.corridor.getTarget()));
    // With no corner left the distance is 0, and the agent's own spot stands in as the place where
    // it stops.
    if (n == 0) s.corners.push_back(s.position);
    s.remaining = d;
}

bool NavMeshAgent::set_destination(Vec3 target) {
    auto& s = *state_;
    // Cheap to call every frame with the same target. The stored destination is not updated here,
    // so slow drift still adds up: a target creeping 4 mm a call is planned again on the third, at
    // 12 mm.
    if (s.wants && s.has_path && !s.pending && glm::distance(target, s.destination) < 0.01f) return true;
    s.destination = target;
    s.wants = true;
    Navigation* nav = world().find_service<Navigation>();
    if (!nav || !nav->mesh()) {
        s.pending = true;  // planned once there is a mesh
        return true;
    }
    if (!s.placed || s.generation != nav->generation())
        if (!place(object().position() - Vec3(0, base_offset, 0))) {
            s.pending = true;
            return false;
        }
    return plan();
}

Vec3 NavMeshAgent::destination() const {
    return state_->destination;
}

bool NavMeshAgent::warp(Vec3 position) {
    auto& s = *state_;
    if (!place(position)) return false;
    s.velocity = Vec3(0.0f);
    object().set_position(on_floor(object(), s.position, world().service<Navigation>().cell_height()) +
                          Vec3(0, base_offset, 0));
    // Read after the object is moved, or the next step would take the warp for a move by other
    // code and place the agent again.
    s.seen_version = object().transform_version();
    if (world().trace().on())
        world().trace().emit("agent_warp", {{"object", object().path()}, {"position", s.position}});
    if (s.wants) plan();
    return true;
}

// Velocity is kept on purpose of the slow stop: without a path step wants zero speed and brakes at
// `acceleration`.
void NavMeshAgent::reset_path() {
    auto& s = *state_;
    s.wants = s.pending = s.has_path = s.partial = false;
    s.corners.clear();
    s.remaining = kUnknown;
}

Vec3 NavMeshAgent::velocity() const {
    return state_->velocity;
}
float NavMeshAgent::remaining_distance() const {
    return state_->has_path ? state_->remaining : kUnknown;
}
bool NavMeshAgent::path_pending() const {
    return state_->wants && state_->pending;
}
bool NavMeshAgent::has_path() const {
    return state_->has_path;
}
bool NavMeshAgent::path_partial() const {
    return state_->has_path && state_->partial;
}
// False after the mesh is rebuilt, until the agent is placed on the new one.
bool NavMeshAgent::is_on_nav_mesh() const {
    Navigation* nav = world().find_service<Navigation>();
    return state_->placed && nav && nav->mesh() && state_->generation == nav->generation();
}
// The list is rewritten as the agent moves or plans; copy it to keep it.
const std::vector<Vec3>& NavMeshAgent::corners() const {
    return state_->corners;
}

// One frame of walking: settle the placement and path, choose a velocity, move along the corridor,
// then carry the object to the result.
void NavMeshAgent::step(float dt) {
    auto& s = *state_;
    Navigation& nav = world().service<Navigation>();
    detail::NavMesh* mesh = nav.mesh();
    if (!mesh) return;
    Object& o = object();
    // Not yet on this mesh, or put elsewhere by code: stand where the object is now.
    if (!s.placed || s.generation != nav.generation() || o.transform_version() != s.seen_version) {
        if (!place(o.position() - Vec3(0, base_offset, 0))) return;
        s.seen_version = o.transform_version();
        // Placing dropped the path, so a wanted destination has to be planned again.
        s.pending = s.wants;
    }
    // Comes before the time check, so a frame with no time passing still gets its path.
    if (s.wants && s.pending) plan();
    // Written this way round to stop NaN as well; the velocity below is divided by dt.
    if (!(dt > 0.0f)) return;
    if (s.has_path && !s.corridor.isValid(8, &mesh->query(), &mesh->filter())) plan();
    if (s.has_path) refresh_corners();

    const float to_stop = s.has_path ? s.remaining - std::max(stopping_distance, 0.0f) : 0.0f;
    Vec3 desired(0.0f);
    if (s.has_path && to_stop > 1e-3f && !s.corners.empty()) {
        Vec3 to = s.corners.front() - s.position;
        to.y = 0.0f;
        float want = std::max(speed, 0.0f);
        // The speed from which the agent can still stop in the distance left: at 8 m/s² with 0.25
        // m to go, sqrt(2 * 8 * 0.25) = 2 m/s. From 3.5 m/s braking starts about 0.77 m ahead.
        if (auto_braking && acceleration > 0.0f)
            want = std::min(want, std::sqrt(2.0f * acceleration * to_stop));
        const float len = glm::length(to);
        if (len > 1e-5f) desired = to / len * want;
    }
    Vec3 v{s.velocity.x, 0.0f, s.velocity.z};
    v = move_towards(v, desired, std::max(acceleration, 0.0f) * dt);
    if (glm::length(v) > speed) v = normalized_or_zero(v) * std::max(speed, 0.0f);
    Vec3 step = v * dt;
    // Never past where it is to stop.
    if (s.has_path && glm::length(step) > std::max(to_stop, 0.0f))
        step = normalized_or_zero(step) * std::max(to_stop, 0.0f);

    const Vec3 before = s.position;
    if (glm::length(step) > 0.0f) {
        // The corridor keeps the move on the mesh, so at an edge the agent may get less far than
        // asked.
        s.corridor.movePosition(detail::to_dt(before + step), &mesh->query(), &mesh->filter());
        s.position = detail::from_dt(s.corridor.getPos());
    }
    const Vec3 moved = s.position - before;
    // Taken from the real movement, so an agent held back by an edge loses its speed instead of
    // storing it up.
    s.velocity = moved / dt;

    const float wanted = glm::length(desired);
    // Less than a tenth of the wanted speed counts as blocked. Starting off at 8 m/s² towards 3.5
    // m/s also falls below 0.35 for the first two 1/60 s steps, which is why time has to add up
    // before planning again.
    if (wanted > 0.1f && glm::length(Vec3(moved.x, 0, moved.z)) < 0.1f * wanted * dt) {
        s.stuck += dt;
        if (s.stuck > kStuckSeconds) plan();
    } else {
        s.stuck = 0.0f;
    }

    o.set_position(on_floor(o, s.position, nav.cell_height()) + Vec3(0, base_offset, 0));
    const Vec3 flat{s.velocity.x, 0.0f, s.velocity.z};
    if (update_rotation && glm::length(flat) > 0.05f)
        o.set_rotation(rotate_towards(o.rotation(), look_rotation(flat), std::max(angular_speed, 0.0f) * dt));
    // Must follow both the move and the turn; otherwise each step would see its own change as
    // foreign and drop the path.
    s.seen_version = o.transform_version();
    // Repeated after the move so that callers read corners and distance for the new position.
    if (s.has_path) refresh_corners();
}

// Only the settings are bound to names here; the destination and path live in AgentState and are
// set through code.
LD_COMPONENT(NavMeshAgent, c) {
    c.help("Walks its object along the navigation mesh to a destination");
    c.field("speed", &NavMeshAgent::speed, "Top speed in metres per second");
    c.field("angularSpeed", &NavMeshAgent::angular_speed, "Turning speed in degrees per second");
    c.field("acceleration", &NavMeshAgent::acceleration, "Speeding up and slowing down, in m/s²");
    c.field("stoppingDistance", &NavMeshAgent::stopping_distance, "Stops this far short of the destination");
    c.field("baseOffset", &NavMeshAgent::base_offset, "Height of the object above the mesh");
    c.field("autoBraking", &NavMeshAgent::auto_braking, "Slows down so as to stop at the destination");
    c.field("updateRotation", &NavMeshAgent::update_rotation, "Turns the object towards where it walks");
}

}  // namespace ld
