#pragma once
// The browser build's navigation library: Recast Navigation's WebAssembly build, a module of its
// own that the page loads beside the game (navigation.js). Its JavaScript interface is reached
// here through Detour's query calls, so the engine's navigation code is the same in both builds.
#include <cstdint>

#include "platform/nav/detail/PathCorridor.h"

namespace ld::detail {

using PolyRef = uint32_t;
using NavStatus = uint32_t;

// The bridge's queries pass every polygon that has a flag, as the desktop's filter does.
struct NavFilter {
    void setIncludeFlags(unsigned short) {}
    void setExcludeFlags(unsigned short) {}
};

// The queries over one mesh of the navigation module, with Detour's arguments and results.
class NavQuery {
public:
    explicit NavQuery(int mesh) : mesh_(mesh) {}
    int mesh() const { return mesh_; }

    NavStatus findNearestPoly(const float* center, const float* half_extents, const NavFilter*,
                              PolyRef* ref, float* nearest) const;
    NavStatus findPath(PolyRef start, PolyRef end, const float* start_pos, const float* end_pos,
                       const NavFilter*, PolyRef* path, int* count, int max_path) const;
    NavStatus closestPointOnPoly(PolyRef ref, const float* pos, float* closest,
                                 bool* over_poly) const;
    NavStatus findStraightPath(const float* start, const float* end, const PolyRef* path,
                               int path_size, float* points, unsigned char* flags, PolyRef* refs,
                               int* count, int max_points, int options = 0) const;
    NavStatus moveAlongSurface(PolyRef start, const float* start_pos, const float* end_pos,
                               const NavFilter*, float* result, PolyRef* visited,
                               int* visited_count, int max_visited) const;
    NavStatus getPolyHeight(PolyRef ref, const float* pos, float* height) const;
    bool isValidPolyRef(PolyRef ref, const NavFilter*) const;

private:
    int mesh_;
};

using NavCorridor = PathCorridor<NavQuery, NavFilter, PolyRef>;

}  // namespace ld::detail
