#pragma once
// Private to the engine's navigation code: Recast and Detour behind the Navigation service.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace ld {
class World;
}

namespace ld::detail {

inline const float* to_dt(const Vec3& v) {
    return &v.x;
}
inline Vec3 from_dt(const float* f) {
    return Vec3(f[0], f[1], f[2]);
}

// A baked mesh and a query object over it.
class NavMesh {
public:
    // From a Detour tile as dtCreateNavMeshData makes it (or as the cache keeps it).
    static std::unique_ptr<NavMesh> from_data(const std::vector<unsigned char>& data, std::string& error);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    dtNavMesh& mesh() const { return *mesh_; }
    dtNavMeshQuery& query() const { return *query_; }
    const dtQueryFilter& filter() const { return filter_; }
    int polygons() const;

    // The polygon and point of the mesh nearest to `p` within the box of `half_extents`.
    bool nearest(Vec3 p, Vec3 half_extents, dtPolyRef& ref, Vec3& on) const;

private:
    NavMesh() = default;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
};

struct BakeSettings {
    float agent_radius = 0.5f, agent_height = 2.0f, agent_max_climb = 0.4f, agent_max_slope = 45.0f;
    float cell_size = 0.15f, cell_height = 0.1f, min_region_area = 1.0f;
};

// Triangles in world space.
struct BakeGeometry {
    std::vector<float> vertices;  // x, y, z, ...
    std::vector<int> triangles;   // a, b, c, ...
    int triangle_count() const { return static_cast<int>(triangles.size() / 3); }
};

// The fixed, non-trigger colliders of the static objects of the scene on `layers`.
BakeGeometry collect_static_geometry(const World& world, LayerMask layers);
// A hash of everything a bake depends on.
uint64_t bake_key(const BakeGeometry& geometry, const BakeSettings& settings);
// A Detour tile of the walkable surfaces, or false with the reason.
bool bake_navmesh(const BakeGeometry& geometry, const BakeSettings& settings, std::vector<unsigned char>& out,
                  std::string& error);

}  // namespace ld::detail
