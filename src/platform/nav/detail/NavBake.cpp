// Baking: the static colliders of a scene as triangles, and Recast's walkable surface over them.
#if !defined(__EMSCRIPTEN__)
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/World.h"
#include "platform/nav/detail/NavMesh.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"

namespace ld::detail {

namespace {

constexpr float kPi = 3.14159265358979f;
// Raise when the bake changes, so that older cached meshes are not used.
constexpr uint64_t kBakeVersion = 3;
// Recast's marks of a triangle that is walked on, or not.
constexpr unsigned char kNullArea = 0;
constexpr unsigned char kWalkableArea = 63;

// Appends shapes to a BakeGeometry, turning local points into world space with the object's
// matrix. It holds a reference to the geometry, so it must not outlive it. Indices count from the
// start of the whole geometry, which lets many colliders share the two arrays.
class GeometryWriter {
public:
    GeometryWriter(BakeGeometry& g, const Mat4& m) : g_(g), m_(m) {}

    int vertex(Vec3 local) {
        const Vec3 w = Vec3(m_ * Vec4(local, 1.0f));
        g_.vertices.insert(g_.vertices.end(), {w.x, w.y, w.z});
        return static_cast<int>(g_.vertices.size() / 3) - 1;
    }
    void triangle(int a, int b, int c) { g_.triangles.insert(g_.triangles.end(), {a, b, c}); }

    void box(Vec3 center, Vec3 size) {
        const Vec3 h = glm::abs(size) * 0.5f;
        int v[8];
        // The bits of the corner number choose the signs: bit 0 for x, bit 1 for y, bit 2 for z.
        // Corner 5 (binary 101) is at +x, -y, +z. The face table below relies on this numbering.
        for (int i = 0; i < 8; ++i)
            v[i] = vertex(center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        // Corners go round each face in order, so the diagonal from the first to the third splits
        // it into two triangles, 12 for the whole box.
        for (const auto& f : faces) {
            triangle(v[f[0]], v[f[1]], v[f[2]]);
            triangle(v[f[0]], v[f[2]], v[f[3]]);
        }
    }

    // A capsule along `axis` (a sphere when `half_middle` is 0), as rings of latitude.
    void capsule(Vec3 center, float r, float half_middle, int axis) {
        constexpr int kSides = 12, kRings = 8;  // rings per end, pole to equator
        // Works for any axis by taking the other two in cyclic order: with axis 1 (y), the ring
        // lies in z and x.
        auto local = [&](float along, float ring_r, float angle) {
            Vec3 p;
            p[axis] = along;
            p[(axis + 1) % 3] = ring_r * std::cos(angle);
            p[(axis + 2) % 3] = ring_r * std::sin(angle);
            return center + p;
        };
        std::vector<std::vector<int>> rings;
        for (int end = 0; end < 2; ++end)
            for (int i = 0; i <= kRings; ++i) {
                // Rings run from the negative pole to the positive one: `t` rises from 0 to a
                // quarter turn at the first end and falls back at the second. With r = 0.5 and
                // half_middle = 0.5, `along` goes from -1 to -0.5, then from 0.5 to 1. Keeping
                // this order lets neighbouring rings be joined below, the two equators forming the
                // straight middle.
                const float t = (end == 0 ? float(i) : float(kRings - i)) / kRings * (kPi / 2);
                const float along = (end == 0 ? -1.0f : 1.0f) * (half_middle + r * std::cos(t));
                std::vector<int> ring;
                for (int s = 0; s < kSides; ++s)
                    ring.push_back(vertex(local(along, r * std::sin(t), 2 * kPi * s / kSides)));
                rings.push_back(std::move(ring));
            }
        for (size_t i = 0; i + 1 < rings.size(); ++i)
            for (int s = 0; s < kSides; ++s) {
                // The last side wraps round to vertex 0, which closes the ring. At a pole all 12
                // vertices coincide, so half of the triangles there have no area; bake_navmesh
                // leaves those unwalkable.
                const int n = (s + 1) % kSides;
                triangle(rings[i][size_t(s)], rings[i + 1][size_t(s)], rings[i + 1][size_t(n)]);
                triangle(rings[i][size_t(s)], rings[i + 1][size_t(n)], rings[i][size_t(n)]);
            }
    }

    void mesh(Vec3 center, const Mesh& m) {
        // The mesh's own indices start at 0, so they are shifted past the vertices already
        // written.
        const int base = static_cast<int>(g_.vertices.size() / 3);
        for (const Vec3& p : m.positions) vertex(center + p);
        // Drops a trailing incomplete triangle: 10 indices give 9. A triangle that names a missing
        // vertex is skipped below, while the others are kept.
        const size_t n = m.indices.size() / 3 * 3;
        for (size_t i = 0; i < n; i += 3) {
            const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            if (a >= m.positions.size() || b >= m.positions.size() || c >= m.positions.size()) continue;
            triangle(base + int(a), base + int(b), base + int(c));
        }
    }

private:
    BakeGeometry& g_;
    Mat4 m_;
};

#if !defined(__EMSCRIPTEN__)
// Frees a Recast object when the scope ends, so each early return in run_recast releases what was
// allocated before it. It owns its pointer and must not be copied, or the pointer would be freed
// twice.
template <class T, void (*Free)(T*)>
struct Freed {
    T* p;
    ~Freed() { Free(p); }
    T& operator*() const { return *p; }
};
#endif

}  // namespace

// Vertices are written in the order the world lists its objects and each object its colliders. The
// bake key hashes these arrays as they stand, so the same colliders in another order get another
// key.
BakeGeometry collect_static_geometry(const World& world, LayerMask layers) {
    BakeGeometry g;
    using Kind = Collider::Shape::Kind;
    for (const auto& o : world.objects()) {
        if (!o->is_static() || !o->active_in_scene() || o->destroy_pending() || !layers.contains(o->layer()))
            continue;
        for (const Collider* c : o->get_components<Collider>()) {
            if (!c->enabled() || c->is_trigger || c->attached_body()) continue;
            const Collider::Shape s = c->shape();
            GeometryWriter w(g, o->local_to_world());
            switch (s.kind) {
                case Kind::Box:
                    w.box(c->center, s.size);
                    break;
                case Kind::Sphere:
                    w.capsule(c->center, std::abs(s.radius), 0.0f, 1);
                    break;
                case Kind::Capsule: {
                    const float r = std::abs(s.radius);
                    // The height includes both round ends: height 2 and radius 0.5 leave 1 - 0.5 =
                    // 0.5 for half the middle. A height below twice the radius gives 0, and so a
                    // sphere.
                    w.capsule(c->center, r, std::max(0.0f, std::abs(s.height) * 0.5f - r),
                              std::clamp(s.axis, 0, 2));
                    break;
                }
                case Kind::Mesh:
                    if (s.mesh) w.mesh(c->center, *s.mesh);
                    break;
                case Kind::Controller:
                    break;
            }
        }
    }
    return g;
}

// Hashes raw bytes, so the slightest change to a vertex or setting gives a new key and a new cache
// file. The layer mask is not mixed in itself; it counts through the triangles it let in.
uint64_t bake_key(const BakeGeometry& geometry, const BakeSettings& settings) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    auto mix = [&h](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(&kBakeVersion, sizeof kBakeVersion);
    const float s[] = {settings.agent_radius,    settings.agent_height, settings.agent_max_climb,
                       settings.agent_max_slope, settings.cell_size,    settings.cell_height,
                       settings.min_region_area};
    mix(s, sizeof s);
    mix(geometry.vertices.data(), geometry.vertices.size() * sizeof(float));
    mix(geometry.triangles.data(), geometry.triangles.size() * sizeof(int));
    return h;
}

const char* bake_failure_message(BakeFailure failure) {
    switch (failure) {
        case BakeFailure::None: return "";
        case BakeFailure::Heightfield: return "the scene is too large to sample";
        case BakeFailure::Rasterize: return "the triangles cannot be sampled";
        case BakeFailure::Regions: return "the walkable areas cannot be divided into regions";
        case BakeFailure::Contours: return "the outlines of the walkable areas cannot be traced";
        case BakeFailure::Polygons: return "the walkable areas cannot be made into polygons";
        case BakeFailure::Detail: return "the heights of the walkable areas cannot be sampled";
        case BakeFailure::NothingWalkable: return "nothing is walkable for an agent of this size";
        case BakeFailure::TooManyCorners: return "the mesh has too many corners for one tile; use larger cells";
        case BakeFailure::Tile: return "the Detour mesh cannot be made";
        case BakeFailure::NoLibrary: return "the navigation library is not loaded";
    }
    return "the bake failed";
}

// Turns settings in metres into Recast's cell counts, marks which triangles are flat enough to
// walk on, and hands both to the build's run_recast. `error` is set on failure only.
bool bake_navmesh(const BakeGeometry& geometry, const BakeSettings& st, std::vector<unsigned char>& out,
                  std::string& error) {
    const int ntris = geometry.triangle_count();
    // Must come first: Recast works out its bounds starting from the first vertex, so run_recast
    // needs some geometry.
    if (ntris == 0) {
        error = "no static colliders to walk on";
        return false;
    }
    RecastRecipe r;
    // The lower limit of 1 cm also keeps the divisions below away from zero.
    r.cell_size = std::max(st.cell_size, 0.01f);
    r.cell_height = std::max(st.cell_height, 0.01f);
    r.walkable_slope_angle = std::clamp(st.agent_max_slope, 0.0f, 89.0f);
    // Rounding goes against the walker, so that the mesh does not promise too much: headroom and
    // radius round up, climb rounds down. With the defaults, 2.0 / 0.1 gives 20 cells of headroom,
    // 0.4 / 0.1 gives 4 of climb, and 0.5 / 0.15 = 3.33 becomes 4 of radius, or 0.6 m. Recast
    // needs at least 3 cells of headroom.
    r.walkable_height = std::max(3, static_cast<int>(std::ceil(st.agent_height / r.cell_height)));
    r.walkable_climb = std::max(0, static_cast<int>(std::floor(st.agent_max_climb / r.cell_height)));
    r.walkable_radius = std::max(0, static_cast<int>(std::ceil(st.agent_radius / r.cell_size)));
    r.max_edge_len = static_cast<int>(12.0f / r.cell_size);
    r.max_simplification_error = 1.3f;
    // Areas are counted in cells, hence the square: 1 m² at 0.15 m is 1 / 0.0225 = 44 cells, and
    // the 4 m² below become 177.
    r.min_region_area = static_cast<int>(std::max(0.0f, st.min_region_area) / (r.cell_size * r.cell_size));
    r.merge_region_area = static_cast<int>(4.0f / (r.cell_size * r.cell_size));
    r.max_verts_per_poly = 6;
    r.detail_sample_dist = r.cell_size * 6.0f;
    r.detail_sample_max_error = r.cell_height;
    // These three stay in metres and unrounded, since Detour takes them so.
    r.agent_height = st.agent_height;
    r.agent_radius = st.agent_radius;
    r.agent_max_climb = st.agent_max_climb;

    // Either face of a triangle may be the one walked on: generated meshes wind both ways.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), kNullArea);
    // A slope limit becomes a least upward share of the unit normal: 45 degrees gives about 0.707.
    // The clamp to 89 degrees keeps this above zero, so upright walls are not walkable.
    const float walkable_y = std::cos(r.walkable_slope_angle / 180.0f * kPi);
    const float* v = geometry.vertices.data();
    for (int t = 0; t < ntris; ++t) {
        const int* tri = &geometry.triangles[size_t(t) * 3];
        const Vec3 a = from_dt(v + tri[0] * 3), b = from_dt(v + tri[1] * 3), c = from_dt(v + tri[2] * 3);
        const Vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // The length test keeps triangles without area from dividing by zero; they stay
        // unwalkable, though they are still passed to Recast.
        if (len > 0.0f && std::abs(n.y) / len >= walkable_y) areas[size_t(t)] = kWalkableArea;
    }
    const BakeFailure failure = run_recast(geometry, areas, r, out);
    if (failure != BakeFailure::None) {
        error = bake_failure_message(failure);
        return false;
    }
    return true;
}

#if !defined(__EMSCRIPTEN__)  // the browser's run is in platform/web/NavBridge.cpp

// Each stage feeds the next: triangles to a height field, then regions, outlines, polygons with
// sampled heights, and lastly one Detour tile. The first stage to fail names the reason, and `out`
// is written only on success.
BakeFailure run_recast(const BakeGeometry& geometry, const std::vector<unsigned char>& areas,
                       const RecastRecipe& r, std::vector<unsigned char>& out) {
    // The constants are repeated by hand because the browser build does not include Recast's
    // headers; this keeps the two in step.
    static_assert(kNullArea == RC_NULL_AREA && kWalkableArea == RC_WALKABLE_AREA);
    const int nverts = static_cast<int>(geometry.vertices.size() / 3);
    const int ntris = geometry.triangle_count();
    rcConfig cfg;
    // Fields not set below, such as the border and tile sizes, stay 0: the whole scene is one
    // tile.
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = r.cell_size;
    cfg.ch = r.cell_height;
    cfg.walkableSlopeAngle = r.walkable_slope_angle;
    cfg.walkableHeight = r.walkable_height;
    cfg.walkableClimb = r.walkable_climb;
    cfg.walkableRadius = r.walkable_radius;
    cfg.maxEdgeLen = r.max_edge_len;
    cfg.maxSimplificationError = r.max_simplification_error;
    cfg.minRegionArea = r.min_region_area;
    cfg.mergeRegionArea = r.merge_region_area;
    cfg.maxVertsPerPoly = r.max_verts_per_poly;
    cfg.detailSampleDist = r.detail_sample_dist;
    cfg.detailSampleMaxError = r.detail_sample_max_error;
    // The grid size depends on these bounds, so they come first. A scene 30 m wide at 0.15 m takes
    // 200 cells across.
    rcCalcBounds(geometry.vertices.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    Freed<rcHeightfield, rcFreeHeightField> solid{rcAllocHeightfield()};
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return BakeFailure::Heightfield;
    if (!rcRasterizeTriangles(&ctx, geometry.vertices.data(), nverts, geometry.triangles.data(), areas.data(),
                              ntris, *solid, cfg.walkableClimb))
        return BakeFailure::Rasterize;
    // This filter can make spans walkable, such as low kerbs within the climb, while the next two
    // only take walkability away. Running it first lets them also judge what it added, for steep
    // drops and for headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Freed<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
    // The walkable area is shrunk by the radius before it is divided, so an agent's centre can
    // follow the edge of the mesh without its body entering a wall. The regions are grown from the
    // distance field, which must therefore be built before them.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return BakeFailure::Regions;
    Freed<rcContourSet, rcFreeContourSet> contours{rcAllocContourSet()};
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return BakeFailure::Contours;
    Freed<rcPolyMesh, rcFreePolyMesh> poly{rcAllocPolyMesh()};
    if (!rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) return BakeFailure::Polygons;
    Freed<rcPolyMeshDetail, rcFreePolyMeshDetail> detail{rcAllocPolyMeshDetail()};
    if (!rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
        return BakeFailure::Detail;
    if ((*poly).npolys == 0) return BakeFailure::NothingWalkable;
    // Detour refuses a tile with this many vertices; testing here gives a message that says what
    // to change.
    if ((*poly).nverts >= 0xffff) return BakeFailure::TooManyCorners;
    // Detour's filter passes a polygon only if it shares a flag with the included ones, so without
    // this step no polygon could be found.
    for (int i = 0; i < (*poly).npolys; ++i) (*poly).flags[i] = (*poly).areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams params;
    // Zero also means no off-mesh links and a tile at grid position 0, 0.
    std::memset(&params, 0, sizeof params);
    params.verts = (*poly).verts;
    params.vertCount = (*poly).nverts;
    params.polys = (*poly).polys;
    params.polyAreas = (*poly).areas;
    params.polyFlags = (*poly).flags;
    params.polyCount = (*poly).npolys;
    params.nvp = (*poly).nvp;
    params.detailMeshes = (*detail).meshes;
    params.detailVerts = (*detail).verts;
    params.detailVertsCount = (*detail).nverts;
    params.detailTris = (*detail).tris;
    params.detailTriCount = (*detail).ntris;
    params.walkableHeight = r.agent_height;
    params.walkableRadius = r.agent_radius;
    params.walkableClimb = r.agent_max_climb;
    rcVcopy(params.bmin, (*poly).bmin);
    rcVcopy(params.bmax, (*poly).bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return BakeFailure::Tile;
    // Copied out because the buffer belongs to Detour's allocator and must go back through dtFree.
    out.assign(data, data + size);
    dtFree(data);
    return BakeFailure::None;
}

#endif

}  // namespace ld::detail
