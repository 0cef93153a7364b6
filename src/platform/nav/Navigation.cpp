/*
 * Keeps the scene's navigation mesh, answers questions about it and steps the agents on it. A bake
 * gathers the static triangles and hashes them with the settings; the hash names a cache file, and
 * Recast runs when that file gives no usable mesh. The mesh pointer and generation counter change
 * together, at each bake and unload, so agents can tell that polygons they hold are out of date.
 * Point and path queries first snap positions to the mesh, and return nothing while there is none.
 */
#include "platform/nav/Navigation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/nav/detail/NavMesh.h"

namespace ld {

namespace {

constexpr char kCacheMagic[8] = {'L', 'D', 'N', 'A', 'V', 'M', 'S', 'H'};

std::string hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string default_cache_dir(const World& world) {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "lastday" / "navmesh").string();
    if (world.config().asset_dir.empty()) return {};
    return (std::filesystem::path(world.config().asset_dir) / "cache" / "navmesh").string();
}

// Returns false for a miss as well as a damaged file, and may then leave part of the data in
// `out`; bake() overwrites that when it bakes anew.
bool read_cache(const std::string& dir, uint64_t key, std::vector<unsigned char>& out) {
    if (dir.empty()) return false;
    std::ifstream in(std::filesystem::path(dir) / (hex(key) + ".nav"), std::ios::binary);
    if (!in) return false;
    char magic[8];
    uint64_t stored = 0, size = 0;
    in.read(magic, 8);
    in.read(reinterpret_cast<char*>(&stored), sizeof stored);
    in.read(reinterpret_cast<char*>(&size), sizeof size);
    // The stored key must match the one asked for, and the size is held to 256 MiB before memory
    // is set aside for it.
    if (!in || std::memcmp(magic, kCacheMagic, 8) != 0 || stored != key || size == 0 || size > (256u << 20))
        return false;
    out.resize(size);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    return static_cast<bool>(in);
}

// Written whole under a temporary name and then renamed, so a reader never sees half a file.
void write_cache(const std::string& dir, uint64_t key, const std::vector<unsigned char>& data) {
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto path = std::filesystem::path(dir) / (hex(key) + ".nav");
    const auto temp =
        std::filesystem::path(dir) / (hex(key) + ".nav." + std::to_string(std::rand()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const uint64_t size = data.size();
        out.write(kCacheMagic, 8);
        out.write(reinterpret_cast<const char*>(&key), sizeof key);
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(size));
        if (!out) {
            log_warn_once("navcache:" + dir, "the navigation mesh cannot be kept in ", dir,
                          "; it is baked at each load");
            out.close();
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    // The inner block has closed the stream by now, and both names lie in one directory, so the
    // rename does not cross file systems.
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
}

}  // namespace

// Sums the legs, moving the by-value `from` along: from (0,0,0) through (3,0,0) and (3,0,4) gives
// 3 + 4 = 7. Without corners it is 0.
float NavPath::length(Vec3 from) const {
    float d = 0.0f;
    for (const Vec3& c : corners) {
        d += glm::distance(from, c);
        from = c;
    }
    return d;
}

Navigation::Navigation(World& world) : Service(world), cache_dir_(default_cache_dir(world)) {}

// Defined here, where detail::NavMesh is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
Navigation::~Navigation() = default;

bool Navigation::has_mesh() const {
    return mesh_ != nullptr;
}

// Replaces the current mesh whatever the outcome: after a failed bake there is no mesh, the
// generation has still moved on, and the report shows 0 polygons.
bool Navigation::bake() {
    const auto started = std::chrono::steady_clock::now();
    const NavMeshSettings* s = world().find_object_of_type<NavMeshSettings>();
    const NavMeshSettings defaults;
    const NavMeshSettings& use = s ? *s : defaults;
    detail::BakeSettings bs;
    bs.agent_radius = use.agent_radius;
    bs.agent_height = use.agent_height;
    bs.agent_max_climb = use.agent_max_climb;
    bs.agent_max_slope = use.agent_max_slope;
    bs.cell_size = use.cell_size;
    bs.cell_height = use.cell_height;
    bs.min_region_area = use.min_region_area;
    const detail::BakeGeometry geometry = detail::collect_static_geometry(world(), use.layers);
    const uint64_t key = detail::bake_key(geometry, bs);

    std::vector<unsigned char> data;
    std::string error;
    bool cached = read_cache(cache_dir_, key, data);
    // A file with a good header can still be refused by Detour; the mesh is then null and the bake
    // below runs as for a miss.
    std::unique_ptr<detail::NavMesh> mesh = cached ? detail::NavMesh::from_data(data, error) : nullptr;
    if (!mesh) {
        cached = false;
        if (detail::bake_navmesh(geometry, bs, data, error)) mesh = detail::NavMesh::from_data(data, error);
        if (mesh) write_cache(cache_dir_, key, data);
    }
    mesh_ = std::move(mesh);
    ++generation_;
    cell_height_ = bs.cell_height;
    report_ = NavBakeReport{
        geometry.triangle_count(), mesh_ ? mesh_->polygons() : 0,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count(), cached,
        hex(key)};
    const std::string where = s ? s->object().path() : std::string("the scene");
    if (!mesh_) log_warn("navigation mesh of ", where, ": ", error, "; agents stand still");
    // Time taken and cache use stay out of the trace, which must read the same on every run.
    if (world().trace().on())
        world().trace().emit(
            "nav_bake",
            {{"triangles", report_.source_triangles}, {"polygons", report_.polygons}, {"key", report_.key}});
    return mesh_ != nullptr;
}

std::optional<Vec3> Navigation::nearest_point(Vec3 position, float max_distance) const {
    detail::PolyRef ref;
    Vec3 on;
    if (!mesh_ || !mesh_->nearest(position, Vec3(max_distance), ref, on)) return std::nullopt;
    // The search takes a box, so this trims it to a sphere: with a limit of 2, a point 1.8 away in
    // both x and z is about 2.55 away and is refused.
    if (glm::distance(on, position) > max_distance) return std::nullopt;
    return on;
}

std::optional<NavPath> Navigation::find_path(Vec3 from, Vec3 to) const {
    if (!mesh_) return std::nullopt;
    const Vec3 reach{2.0f, 3.0f, 2.0f};
    detail::PolyRef a, b;
    Vec3 pa, pb;
    // Both ends are moved onto the mesh, searching 2 m to each side and 3 m up and down; if either
    // finds no polygon there is no path.
    if (!mesh_->nearest(from, reach, a, pa) || !mesh_->nearest(to, reach, b, pb)) return std::nullopt;
    detail::NavQuery& q = mesh_->query();
    constexpr int kMax = 256;
    detail::PolyRef polys[kMax];
    int n = 0;
    const detail::NavStatus st =
        q.findPath(a, b, detail::to_dt(pa), detail::to_dt(pb), &mesh_->filter(), polys, &n, kMax);
    if (detail::nav_failed(st) || n == 0) return std::nullopt;
    Vec3 end = pb;
    // When the search stops short, the last polygon is not the goal's. The route then ends at the
    // point of that polygon closest to the goal, since the straight path must end inside the
    // polygons found.
    const bool complete = polys[n - 1] == b && !(st & detail::kNavPartialResult);
    if (!complete) {
        float c[3];
        q.closestPointOnPoly(polys[n - 1], detail::to_dt(pb), c, nullptr);
        end = detail::from_dt(c);
    }
    float verts[kMax * 3];
    int count = 0;
    q.findStraightPath(detail::to_dt(pa), detail::to_dt(end), polys, n, verts, nullptr, nullptr, &count,
                       kMax);
    NavPath path;
    path.complete = complete;
    for (int i = 0; i < count; ++i) path.corners.push_back(detail::from_dt(verts + i * 3));
    return path;
}

void Navigation::scene_loaded() {
    if (world().find_object_of_type<NavMeshSettings>()) bake();
}

// Moving the generation on tells agents that their polygon references belong to a mesh now gone.
void Navigation::scene_unloaded() {
    mesh_.reset();
    ++generation_;
}

void Navigation::after_update() {
    const float dt = world().time().delta();
    // Index: an agent's move may enable or disable others.
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* a = agents_[i];
        if (a->active_and_enabled()) a->step(dt);
    }
}

// Adding twice has no effect, so an agent steps once a frame. The list does not own its agents:
// each must be removed before it is destroyed.
void Navigation::add_agent(NavMeshAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void Navigation::remove_agent(NavMeshAgent& agent) {
    std::erase(agents_, &agent);
}

}  // namespace ld
