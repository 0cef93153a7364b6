/*
 * Turns baked tile bytes into a Detour mesh with a query object and a filter, and finds the
 * nearest polygon through them. The mesh and query are set up together, the mesh first, since the
 * query is initialised on it.
 */
#include "platform/nav/detail/NavMesh.h"

#include <cstring>

#if !defined(__EMSCRIPTEN__)
#include <DetourAlloc.h>
#endif

namespace ld::detail {

#if !defined(__EMSCRIPTEN__)  // the browser's mesh is made in platform/web/NavBridge.cpp

static_assert(kNavFailure == DT_FAILURE && kNavPartialResult == DT_PARTIAL_RESULT);
static_assert(kStraightPathEnd == DT_STRAIGHTPATH_END && kStraightPathOffMesh == DT_STRAIGHTPATH_OFFMESH_CONNECTION);

std::unique_ptr<NavMesh> NavMesh::from_data(const std::vector<unsigned char>& data, std::string& error) {
    // Owned from the start, so each early return frees whatever was allocated.
    std::unique_ptr<NavMesh> m(new NavMesh());
    m->mesh_ = dtAllocNavMesh();
    m->query_ = dtAllocNavMeshQuery();
    if (!m->mesh_ || !m->query_ || data.empty()) {
        error = "no memory for the navigation mesh";
        return nullptr;
    }
    // Detour owns and frees the tile's copy.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    std::memcpy(copy, data.data(), data.size());
    // The flag hands the copy to the mesh only on success; after a failure it is still ours to
    // free.
    if (dtStatusFailed(m->mesh_->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        dtFree(copy);
        error = "the navigation mesh data is not a Detour tile";
        return nullptr;
    }
    if (dtStatusFailed(m->query_->init(m->mesh_, 4096))) {
        error = "the navigation query cannot be set up";
        return nullptr;
    }
    // Accepts a polygon with any flag set; run_recast gives walkable ones flag 1.
    m->filter_.setIncludeFlags(0xffff);
    m->filter_.setExcludeFlags(0);
    return m;
}

NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

int NavMesh::polygons() const {
    const dtNavMesh& m = *mesh_;
    int n = 0;
    // Unused tile slots have no header.
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

#endif

bool NavMesh::nearest(Vec3 p, Vec3 half_extents, PolyRef& ref, Vec3& on) const {
    float out[3];
    ref = 0;
    // Detour can succeed without finding a polygon; the reference then stays 0.
    if (nav_failed(query_->findNearestPoly(to_dt(p), to_dt(half_extents), &filter_, &ref, out)) || !ref)
        return false;
    on = from_dt(out);
    return true;
}

}  // namespace ld::detail
