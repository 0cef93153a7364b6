// The calls from the engine's navigation code to the page's navigation module (navigation.js).
#include "platform/web/NavBridge.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "platform/nav/detail/NavMesh.h"

// Each call hands the module numbers and places in the game's memory; the module writes its
// results there. Status values are Detour's.
// clang-format off
EM_JS(int, ldnav_ready, (), { return Module.lastdayNav && Module.lastdayNav.ready() ? 1 : 0; });
// HEAPU8.slice copies the bytes out of the game's memory, so the caller's buffer may be changed or
// freed once this returns. The result is a handle, and from_data takes 0 as a refusal.
EM_JS(int, ldnav_create, (const unsigned char* data, int size), {
    return Module.lastdayNav.create(HEAPU8.slice(data, data + size));
});
// Ends the handle's life. NavQuery keeps only the number and never calls this, so a query must not
// outlive the NavMesh that made it.
EM_JS(void, ldnav_destroy, (int mesh), { Module.lastdayNav.destroy(mesh); });
EM_JS(int, ldnav_polygons, (int mesh), { return Module.lastdayNav.polygons(mesh); });
// Pointers reach JavaScript as byte offsets into the game's memory, so neighbouring elements of a
// float or uint32_t array lie four apart there.
EM_JS(uint32_t, ldnav_nearest, (int mesh, const float* center, const float* extents, uint32_t* ref, float* out), {
    return Module.lastdayNav.nearest(mesh, center, extents, ref, out);
});
// The caller owns the path array and must give it room for max_path references; that number is all
// the module learns of its length.
EM_JS(uint32_t, ldnav_find_path, (int mesh, uint32_t start, uint32_t end, const float* a, const float* b,
                                  uint32_t* path, int* count, int max_path), {
    return Module.lastdayNav.findPath(mesh, start, end, a, b, path, count, max_path);
});
EM_JS(uint32_t, ldnav_closest_on_poly, (int mesh, uint32_t ref, const float* pos, float* out, int* over), {
    return Module.lastdayNav.closestOnPoly(mesh, ref, pos, out, over);
});
// Points take three floats each, while flags and refs take one entry per point, so max = 16 needs
// 48 floats in points.
EM_JS(uint32_t, ldnav_straight_path, (int mesh, const float* a, const float* b, const uint32_t* path, int n,
                                      float* points, unsigned char* flags, uint32_t* refs, int* count, int max,
                                      int options), {
    return Module.lastdayNav.straightPath(mesh, a, b, path, n, points, flags, refs, count, max, options);
});
EM_JS(uint32_t, ldnav_move_along, (int mesh, uint32_t start, const float* a, const float* b, float* out,
                                   uint32_t* visited, int* count, int max), {
    return Module.lastdayNav.moveAlong(mesh, start, a, b, out, visited, count, max);
});
EM_JS(uint32_t, ldnav_poly_height, (int mesh, uint32_t ref, const float* pos, float* height), {
    return Module.lastdayNav.polyHeight(mesh, ref, pos, height);
});
// The module's answer is turned into 1 or 0 because the C++ side receives an int.
EM_JS(int, ldnav_valid, (int mesh, uint32_t ref), { return Module.lastdayNav.valid(mesh, ref) ? 1 : 0; });
// Returns 0 for success, otherwise a number that run_recast casts straight to BakeFailure, so both
// sides must number the failures alike. The buffer left in out is released with std::free, so it
// has to come from the game's own heap.
EM_JS(int, ldnav_bake, (const float* verts, int nverts, const int* tris, int ntris, const unsigned char* areas,
                        const float* recipe, unsigned char** out, int* out_size), {
    return Module.lastdayNav.bake(verts, nverts, tris, ntris, areas, recipe, out, out_size);
});
// clang-format on

namespace ld::detail {

// The filter is accepted to keep Detour's argument list and then dropped: NavFilter holds no
// state, so there is nothing to hand over. The same goes for the other queries that take one.
NavStatus NavQuery::findNearestPoly(const float* center, const float* half_extents,
                                    const NavFilter*, PolyRef* ref, float* nearest) const {
    return ldnav_nearest(mesh_, center, half_extents, ref, nearest);
}

NavStatus NavQuery::findPath(PolyRef start, PolyRef end, const float* start_pos,
                             const float* end_pos, const NavFilter*, PolyRef* path, int* count,
                             int max_path) const {
    return ldnav_find_path(mesh_, start, end, start_pos, end_pos, path, count, max_path);
}

NavStatus NavQuery::closestPointOnPoly(PolyRef ref, const float* pos, float* closest,
                                       bool* over_poly) const {
    // The module gets the address of a whole int, since a bool is a single byte. Starting at 0
    // makes the answer false if the call writes nothing.
    int over = 0;
    const NavStatus s = ldnav_closest_on_poly(mesh_, ref, pos, closest, &over);
    // Callers that only want the closest point may pass null for over_poly.
    if (over_poly) *over_poly = over != 0;
    return s;
}

NavStatus NavQuery::findStraightPath(const float* start, const float* end, const PolyRef* path,
                                     int path_size, float* points, unsigned char* flags,
                                     PolyRef* refs, int* count, int max_points, int options) const {
    return ldnav_straight_path(mesh_, start, end, path, path_size, points, flags, refs, count,
                               max_points, options);
}

NavStatus NavQuery::moveAlongSurface(PolyRef start, const float* start_pos, const float* end_pos,
                                     const NavFilter*, float* result, PolyRef* visited,
                                     int* visited_count, int max_visited) const {
    return ldnav_move_along(mesh_, start, start_pos, end_pos, result, visited, visited_count,
                            max_visited);
}

NavStatus NavQuery::getPolyHeight(PolyRef ref, const float* pos, float* height) const {
    return ldnav_poly_height(mesh_, ref, pos, height);
}

bool NavQuery::isValidPolyRef(PolyRef ref, const NavFilter*) const {
    return ldnav_valid(mesh_, ref) != 0;
}

// Makes a mesh from baked tile bytes. Returns null with error filled in when the module is not
// ready or gives no handle; on success error is left as it was.
std::unique_ptr<NavMesh> NavMesh::from_data(const std::vector<unsigned char>& data,
                                            std::string& error) {
    // This has to come first: the other bridge calls use Module.lastdayNav without testing that it
    // exists.
    if (!ldnav_ready()) {
        error = bake_failure_message(BakeFailure::NoLibrary);
        return nullptr;
    }
    // Empty data never reaches the module and shares the handle 0, and so the error message, with
    // data that it refuses.
    const int mesh = data.empty() ? 0 : ldnav_create(data.data(), static_cast<int>(data.size()));
    if (!mesh) {
        error = "the navigation mesh data is not a Detour tile";
        return nullptr;
    }
    std::unique_ptr<NavMesh> m(new NavMesh());
    // From here the mesh owns the handle, and its destructor gives it back to the module.
    m->query_ = std::make_unique<NavQuery>(mesh);
    return m;
}

// Without a query there is no handle to give back, so an object that never got one can still be
// destroyed.
NavMesh::~NavMesh() {
    if (query_) ldnav_destroy(query_->mesh());
}

int NavMesh::polygons() const {
    return ldnav_polygons(query_->mesh());
}

// Bakes through the module and copies the result into out. On any failure out keeps its former
// contents, so only BakeFailure::None tells that it holds a new mesh.
BakeFailure run_recast(const BakeGeometry& geometry, const std::vector<unsigned char>& areas,
                       const RecastRecipe& r, std::vector<unsigned char>& out) {
    if (!ldnav_ready()) return BakeFailure::NoLibrary;
    // The module receives a bare array and knows each value only by its position, so a reordered,
    // added or removed entry needs the same change in navigation.js. Integer settings travel as
    // floats, which hold whole numbers exactly up to 2^24.
    const float recipe[] = {r.cell_size,
                            r.cell_height,
                            r.walkable_slope_angle,
                            float(r.walkable_height),
                            float(r.walkable_climb),
                            float(r.walkable_radius),
                            float(r.max_edge_len),
                            r.max_simplification_error,
                            float(r.min_region_area),
                            float(r.merge_region_area),
                            float(r.max_verts_per_poly),
                            r.detail_sample_dist,
                            r.detail_sample_max_error,
                            r.agent_height,
                            r.agent_radius,
                            r.agent_max_climb};
    // Null until the module stores a buffer, which lets the failure path below free it without
    // knowing how far the bake came.
    unsigned char* data = nullptr;
    int size = 0;
    // Vertices are a flat list of coordinates, three to a vertex: 12 floats are passed as 4
    // vertices.
    const int failure = ldnav_bake(
        geometry.vertices.data(), static_cast<int>(geometry.vertices.size() / 3),
        geometry.triangles.data(), geometry.triangle_count(), areas.data(), recipe, &data, &size);
    // A success code without a buffer is a failure too and is reported as Tile. Freeing null does
    // nothing, so one free serves both cases.
    if (failure != 0 || !data) {
        std::free(data);
        return failure != 0 ? static_cast<BakeFailure>(failure) : BakeFailure::Tile;
    }
    // The bytes must be copied before the free below, as data points into the buffer the module
    // allocated.
    out.assign(data, data + size);
    std::free(data);
    return BakeFailure::None;
}

}  // namespace ld::detail
