#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Service.h"

namespace ld {

class NavMeshAgent;
namespace detail {
class NavMesh;
}

// A walkable route: the corners to head for in order, the last one where it ends.
struct NavPath {
    std::vector<Vec3> corners;
    bool complete = false;  // false: it ends at the reachable point closest to the goal
    float length(Vec3 from) const;
};

// What the last bake did.
struct NavBakeReport {
    int source_triangles = 0;
    int polygons = 0;
    double milliseconds = 0.0;
    bool from_cache = false;
    std::string key;  // hash of everything the mesh was baked from
};

// The navigation mesh of the scene and the agents walking on it. When a scene with a
// NavMeshSettings loads, the mesh is baked from its static colliders (or read from the cache, when
// they have not changed); agents move after the components' frame steps.
class Navigation : public Service {
public:
    explicit Navigation(World& world);
    ~Navigation() override;

    int order() const override { return 20; }

    // Bakes from the scene now, with the scene's NavMeshSettings (defaults without one).
    bool bake();
    bool has_mesh() const;
    const NavBakeReport& last_bake() const noexcept { return report_; }

    // The closest point on the mesh within `max_distance`, if any.
    std::optional<Vec3> nearest_point(Vec3 position, float max_distance = 2.0f) const;
    // A route from one point to another on the mesh, if both are near it.
    std::optional<NavPath> find_path(Vec3 from, Vec3 to) const;

    // Where baked meshes are kept: $XDG_CACHE_HOME/lastday/navmesh, else the asset folder's
    // cache/navmesh. Empty: nothing is kept.
    const std::string& cache_dir() const noexcept { return cache_dir_; }
    void set_cache_dir(std::string dir) { cache_dir_ = std::move(dir); }

    void scene_loaded() override;
    void scene_unloaded() override;
    void after_update() override;

    // Engine side.
    void add_agent(NavMeshAgent& agent);
    void remove_agent(NavMeshAgent& agent);
    detail::NavMesh* mesh() const noexcept { return mesh_.get(); }
    // How far above the floors Recast may put the mesh (its sampling height).
    float cell_height() const noexcept { return cell_height_; }
    // Counts bakes and unloads: agents placed on an older mesh place themselves again.
    uint64_t generation() const noexcept { return generation_; }

private:
    std::unique_ptr<detail::NavMesh> mesh_;
    std::vector<NavMeshAgent*> agents_;
    NavBakeReport report_;
    std::string cache_dir_;
    uint64_t generation_ = 0;
    float cell_height_ = 0.1f;
};

}  // namespace ld
