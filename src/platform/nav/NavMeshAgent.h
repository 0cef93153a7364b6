#pragma once
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ld {

namespace detail {
struct AgentState;
}

// Walks its object along the navigation mesh to a destination: it speeds up and slows down at
// `acceleration`, turns towards where it goes at `angular_speed` and stops `stopping_distance`
// short of the destination. The path is planned again when the destination moves or the way is
// blocked.
class NavMeshAgent : public Component {
public:
    static constexpr float kUnknown = std::numeric_limits<float>::infinity();

    float speed = 3.5f;            // metres per second
    float angular_speed = 120.0f;  // degrees per second
    float acceleration = 8.0f;     // metres per second per second
    float stopping_distance = 0.0f;
    float base_offset = 0.0f;  // the object's height above the mesh
    bool auto_braking = true;  // slow down so as to stop at the destination
    bool update_rotation = true;

    NavMeshAgent();
    ~NavMeshAgent() override;

    // Heads for `target` (the nearest point of the mesh to it). False when no route can be
    // planned towards it.
    bool set_destination(Vec3 target);
    Vec3 destination() const;
    // Puts the agent (and its object) at once at the mesh point nearest to `position`; a
    // destination it had is planned again from there.
    bool warp(Vec3 position);
    // Forgets the destination: the agent slows to a stop.
    void reset_path();

    Vec3 velocity() const;
    // Distance along the path still to go; kUnknown while there is no path (see has_path and
    // path_pending), never a made-up 0.
    float remaining_distance() const;
    // A destination was set but could not be planned yet (no mesh yet, or the agent is off it).
    bool path_pending() const;
    bool has_path() const;
    // The path ends short of the destination, at the closest point it can reach.
    bool path_partial() const;
    bool is_on_nav_mesh() const;
    // The corners the agent is still to pass, the last being where it stops.
    const std::vector<Vec3>& corners() const;

    void on_enable() override;
    void on_disable() override;

private:
    friend class Navigation;
    void step(float dt);
    bool place(Vec3 near);
    bool plan();
    void refresh_corners();

    std::unique_ptr<detail::AgentState> state_;
};

}  // namespace ld
