#pragma once
// Private to the engine's navigation code: Recast and Detour behind the Navigation service. On the
// desktop they are the system's libraries; in a browser they are Recast Navigation's WebAssembly
// build, reached through its JavaScript interface with the same calls (platform/web/NavBridge.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

#if defined(__EMSCRIPTEN__)
#include "platform/web/NavBridge.h"
#else
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#endif

namespace ld {
class World;
}

namespace ld::detail {

#if !defined(__EMSCRIPTEN__)
using PolyRef = dtPolyRef;
using NavStatus = dtStatus;
using NavQuery = dtNavMeshQuery;
using NavFilter = dtQueryFilter;
using NavCorridor = dtPathCorridor;
#endif

// Detour's status bits and path flags, the same in both builds.
inline constexpr uint32_t kNavFailure = 1u << 31;
inline constexpr uint32_t kNavPartialResult = 1u << 6;
inline constexpr uint8_t kStraightPathEnd = 0x02;
inline constexpr uint8_t kStraightPathOffMesh = 0x04;
inline bool nav_failed(uint32_t status) {
    return (status & kNavFailure) != 0;
}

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

    NavQuery& query() const { return *query_; }
    const NavFilter& filter() const { return filter_; }
    int polygons() const;

    // The polygon and point of the mesh nearest to `p` within the box of `half_extents`.
    bool nearest(Vec3 p, Vec3 half_extents, PolyRef& ref, Vec3& on) const;

private:
    NavMesh() = default;
#if defined(__EMSCRIPTEN__)
    std::unique_ptr<NavQuery> query_;
#else
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
#endif
    NavFilter filter_;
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

// One bake as Recast takes it: sizes in cells, worked out once from BakeSettings for both builds.
struct RecastRecipe {
    float cell_size = 0, cell_height = 0, walkable_slope_angle = 0;
    int walkable_height = 0, walkable_climb = 0, walkable_radius = 0, max_edge_len = 0;
    float max_simplification_error = 0;
    int min_region_area = 0, merge_region_area = 0, max_verts_per_poly = 0;
    float detail_sample_dist = 0, detail_sample_max_error = 0;
    float agent_height = 0, agent_radius = 0, agent_max_climb = 0;  // Detour's, in metres
};

// Where a bake stopped; each has the message bake_navmesh gives.
enum class BakeFailure : int {
    None = 0,
    Heightfield,
    Rasterize,
    Regions,
    Contours,
    Polygons,
    Detail,
    NothingWalkable,
    TooManyCorners,
    Tile,
    NoLibrary,
};
const char* bake_failure_message(BakeFailure failure);

// Runs Recast over `geometry` with the walkable flag of each triangle in `areas`, and Detour's
// tile maker over the result. The library's own part of a bake: one for each build.
BakeFailure run_recast(const BakeGeometry& geometry, const std::vector<unsigned char>& areas,
                       const RecastRecipe& recipe, std::vector<unsigned char>& out);

}  // namespace ld::detail
