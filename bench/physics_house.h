/*
 * Builds a repeatable house in the HouseWorld constructor, which the benchmarks then step, query
 * or bake. Static geometry comes first, from boxes and two generated meshes, and the movers follow
 * only when asked for. LoopWalker and Patrol then drive the player and the hunter from inside the
 * world's own steps, so a benchmark needs only to call step. Patrol needs a navigation mesh to
 * find its way, and the constructor does not bake one, so the benchmark bakes it first. The public
 * counts are filled in during construction for the benchmarks to report.
 */
#pragma once
// A house-sized physics world for the physics and navigation benchmarks: a 30 x 40 m ground floor
// of twelve rooms, about 300 static box colliders (walls and furniture) and 20,000 mesh triangles
// (the floor and the cabinets), the player's capsule walking a loop, 20 loose bodies and the hunter
// walking between two rooms on the navigation mesh.
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"

namespace ld::bench {

// Walks the capsule round a circle, as the movement controller would.
class LoopWalker : public Component {
public:
    // Heading of the walk in radians. It grows by 0.5 a second at a speed of 1.5 m/s, so an
    // unhindered path is a circle of 3 m radius, closed in about 12.6 s.
    float angle = 0.0f;
    float vertical = 0.0f;
    void fixed_update() override {
        auto* cc = get_component<CharacterController>();
        const float dt = time().delta();
        angle += 0.5f * dt;
        // On the ground a steady 2 m/s downward keeps the capsule pressed to the floor; in the air
        // gravity adds to the last speed. Starting from the steady value also stops the fall speed
        // from building up while standing.
        vertical = cc->is_grounded() ? -2.0f : vertical - 9.81f * dt;
        cc->move(Vec3(std::cos(angle) * 1.5f, vertical, std::sin(angle) * 1.5f) * dt);
    }
};

// Sends the hunter back and forth between two far rooms.
class Patrol : public Component {
public:
    // True while heading for the north-east room. The hunter starts at the other end of the
    // patrol, so its first trip crosses the house.
    bool east = true;
    void update() override {
        auto* agent = get_component<NavMeshAgent>();
        // The path is checked first so that a distance is only trusted when there is a route to
        // measure. Turning at 0.6 m means the exact point need not be reached, and the goal is set
        // again on every update.
        if (agent->has_path() && agent->remaining_distance() < 0.6f) east = !east;
        agent->set_destination(east ? Vec3(12, 0, 16) : Vec3(-12, 0, -16));
    }
};

// A grid of quads in the XZ plane, `n` by `n`, `size` across.
inline std::shared_ptr<Mesh> grid_mesh(int n, float size) {
    // Makes (n + 1) squared vertices, row by row along x, and 2 n squared triangles. For n = 80
    // that is 6,561 vertices and 12,800 triangles.
    auto m = std::make_shared<Mesh>();
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            m->positions.push_back(Vec3(-size / 2 + size * x / n, 0.0f, -size / 2 + size * z / n));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // A row holds n + 1 vertices, so c and d lie one row further along z. With n = 80, the
            // quad at x = 0, z = 1 has a = 81, b = 82, c = 162, d = 163. The order a, c, b gives a
            // normal pointing up.
            const uint32_t a = uint32_t(z * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    m->compute_bounds();
    return m;
}

// A closed box 1 m across whose faces are `n` by `n` quads.
inline std::shared_ptr<Mesh> tessellated_box(int n) {
    auto m = std::make_shared<Mesh>();
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int f = 0; f < 6; ++f) {
        // Faces come in pairs per axis, the even one positive and the odd one negative. Face 3 is
        // axis 1 negated, so it looks down -y, while u and v take the other two axes, z and x.
        const Vec3 normal = axes[f / 2] * (f % 2 ? -1.0f : 1.0f);
        const Vec3 u = axes[(f / 2 + 1) % 3], v = axes[(f / 2 + 2) % 3];
        // Each face has its own vertices, none shared across edges, so its indices must start from
        // the count so far. With n = 5 a face adds 36 vertices and the box has 216.
        const uint32_t base = uint32_t(m->positions.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                m->positions.push_back(normal * 0.5f + u * (float(i) / n - 0.5f) + v * (float(j) / n - 0.5f));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const uint32_t a = base + uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1),
                               d = c + 1;
                // Two triangles per quad on six faces make 12 n squared, or 300 for n = 5.
                m->indices.insert(m->indices.end(), {a, b, c, b, d, c});
            }
    }
    m->compute_bounds();
    return m;
}

struct HouseWorld {
    std::unique_ptr<World> world;
    // Comes to 303 with the present layout: the floor, 38 wall pieces, 240 furniture boxes and 24
    // cabinets.
    int static_colliders = 0;
    // Counts placed triangles, so a shared mesh counts once per object: 12,800 for the floor and
    // 24 times 300 for the cabinets make 20,000.
    int mesh_triangles = 0;
    // Counts the loose bodies only; the hunter's kinematic body is left out.
    int bodies = 0;

    explicit HouseWorld(bool with_movers = true) {
        WorldConfig config;
        config.asset_dir.clear();  // nothing cached on disk unless a benchmark asks
        world = std::make_unique<World>(config);
        World& w = *world;
        w.time().set_max_delta(1.0f);
        // The fixed seed puts the loose things in the same places on each run, which keeps timings
        // comparable.
        Random random(7);
        w.begin_build();
        // Takes the centre, the full size and a yaw in degrees. It counts its own collider,
        // whereas the floor and cabinets, made without it, must raise the count themselves.
        auto fixed_box = [&](const char* name, Vec3 at, Vec3 size, float yaw = 0.0f) {
            Object& o = w.create_object(name);
            o.set_static(true);
            o.set_position(at);
            o.set_rotation(euler_degrees(0, yaw, 0));
            o.add_component<BoxCollider>().size = size;
            ++static_colliders;
        };
        Object& settings = w.create_object("Navigation");
        auto& nav = settings.add_component<NavMeshSettings>();
        nav.agent_radius = 0.4f;
        nav.agent_height = 1.9f;

        // Floor: 80 x 80 quads over 30 x 40 m.
        auto floor = grid_mesh(80, 40.0f);
        Object& f = w.create_object("Floor");
        f.set_static(true);
        // The grid is 40 m square, so scaling x by 0.75 gives the 30 m width.
        f.set_local_scale({0.75f, 1.0f, 1.0f});
        f.add_component<MeshCollider>().mesh = floor;
        mesh_triangles += int(floor->triangle_count());
        ++static_colliders;

        // Twelve rooms, 4 x 3, of 7.5 x 13.3 m: outer walls and inner walls with door gaps.
        const float wx = 30.0f, wz = 40.0f, h = 3.0f, t = 0.2f;
        fixed_box("WallN", {0, h / 2, wz / 2}, {wx, h, t});
        fixed_box("WallS", {0, h / 2, -wz / 2}, {wx, h, t});
        fixed_box("WallE", {wx / 2, h / 2, 0}, {t, h, wz});
        fixed_box("WallW", {-wx / 2, h / 2, 0}, {t, h, wz});
        for (int i = 1; i < 4; ++i) {
            const float x = -wx / 2 + wx * i / 4;
            for (int r = 0; r < 3; ++r) {
                // Each wall is two pieces with a 1.2 m gap in the middle. For r = 0 it runs from z
                // = -20 to -6.67 with its middle at -13.33, leaving pieces about 6.07 m long. The
                // gap must stay wider than the agent's 0.8 m diameter, or the rooms are cut off
                // from each other.
                const float z0 = -wz / 2 + wz * r / 3, z1 = z0 + wz / 3, mid = (z0 + z1) / 2;
                fixed_box("Wall", {x, h / 2, (z0 + mid - 0.6f) / 2}, {t, h, mid - 0.6f - z0});
                fixed_box("Wall", {x, h / 2, (mid + 0.6f + z1) / 2}, {t, h, z1 - mid - 0.6f});
            }
        }
        for (int j = 1; j < 3; ++j) {
            const float z = -wz / 2 + wz * j / 3;
            for (int c = 0; c < 4; ++c) {
                const float x0 = -wx / 2 + wx * c / 4, x1 = x0 + wx / 4, mid = (x0 + x1) / 2;
                fixed_box("Wall", {(x0 + mid - 0.6f) / 2, h / 2, z}, {mid - 0.6f - x0, h, t});
                fixed_box("Wall", {(mid + 0.6f + x1) / 2, h / 2, z}, {x1 - mid - 0.6f, h, t});
            }
        }
        // Furniture: tables, chairs, shelves and beds along the walls of each room, and cabinets
        // as meshes.
        auto cabinet = tessellated_box(5);
        for (int room = 0; room < 12; ++room) {
            // The remainder picks the column and the quotient the row: room 0 is centred at
            // (-11.25, -13.33) and room 11 at (11.25, 13.33).
            const float cx = -wx / 2 + wx / 8 + wx / 4 * float(room % 4);
            const float cz = -wz / 2 + wz / 6 + wz / 3 * float(room / 4);
            fixed_box("Table", {cx, 0.75f, cz}, {1.6f, 0.08f, 0.9f});
            for (int leg = 0; leg < 4; ++leg)
                fixed_box("Leg", {cx + ((leg & 1) ? 0.7f : -0.7f), 0.37f, cz + ((leg & 2) ? 0.35f : -0.35f)},
                          {0.06f, 0.74f, 0.06f});
            for (int chair = 0; chair < 4; ++chair) {
                // Quarter turns in radians place the four chairs round the table; multiplying by
                // 57.3 converts to the degrees that fixed_box expects.
                const float a = chair * 1.5707963f;
                fixed_box("Chair", {cx + std::cos(a) * 1.2f, 0.45f, cz + std::sin(a) * 0.9f},
                          {0.45f, 0.9f, 0.45f}, a * 57.3f);
            }
            for (int s = 0; s < 6; ++s)
                fixed_box("Shelf", {cx - 3.2f, 0.4f + 0.4f * float(s % 3), cz - 2.0f + 4.0f * float(s / 3)},
                          {0.4f, 0.05f, 1.6f});
            fixed_box("Bed", {cx + 2.6f, 0.25f, cz + 3.5f}, {1.4f, 0.5f, 2.0f});
            fixed_box("Rug", {cx, 0.01f, cz - 3.0f}, {2.0f, 0.02f, 1.2f});
            fixed_box("Lamp", {cx + 3.2f, 0.8f, cz - 5.0f}, {0.3f, 1.6f, 0.3f});
            fixed_box("Chest", {cx - 2.0f, 0.3f, cz + 5.2f}, {0.9f, 0.6f, 0.5f});
            fixed_box("Stool", {cx + 1.5f, 0.25f, cz - 4.5f}, {0.4f, 0.5f, 0.4f});
            for (int k = 0; k < 2; ++k) {
                Object& o = w.create_object("Cabinet");
                o.set_static(true);
                // The 1 m box is stretched to 2 m high, so a centre at 1 m stands it on the floor.
                // Spacing of 1.3 m leaves 0.1 m between the two 1.2 m cabinets.
                o.set_position({cx - 3.3f, 1.0f, cz + 3.0f + 1.3f * float(k)});
                o.set_local_scale({0.6f, 2.0f, 1.2f});
                o.add_component<MeshCollider>().mesh = cabinet;
                mesh_triangles += int(cabinet->triangle_count());
                ++static_colliders;
            }
        }

        if (with_movers) {
            // Loose things lying about and falling: crates, balls, a padlock of two shapes.
            for (int i = 0; i < 20; ++i) {
                Object& o = w.create_object("Loose");
                o.set_position({random.range(-13.0f, 13.0f), 0.3f + random.range(0.0f, 2.0f),
                                random.range(-18.0f, 18.0f)});
                if (i % 3 == 0) {
                    o.add_component<SphereCollider>().radius = 0.12f;
                } else {
                    o.add_component<BoxCollider>().size = Vec3(0.3f);
                }
                // Bodies 0, 5, 10 and 15 get a second collider on a child that has no Rigidbody of
                // its own.
                if (i % 5 == 0) {
                    Object& c = w.create_object("Part", &o);
                    c.set_local_position({0, 0.2f, 0});
                    c.add_component<BoxCollider>().size = {0.2f, 0.1f, 0.05f};
                }
                auto& rb = o.add_component<Rigidbody>();
                rb.mass = 2.0f;
                if (i % 4 == 0) rb.collision_detection = CollisionDetection::Continuous;
                ++bodies;
            }
            Object& player = w.create_object("Player");
            player.set_tag("Player");
            player.set_position({-11, 1.0f, -15});
            auto& cc = player.add_component<CharacterController>();
            cc.height = 1.8f;
            cc.radius = 0.4f;
            player.add_component<LoopWalker>();

            Object& hunter = w.create_object("Hunter");
            hunter.set_tag("Morvek");
            // Stands at the west end of the patrol, with its height equal to the agent's
            // base_offset of 1 m above the floor.
            hunter.set_position({-12, 1.0f, -16});
            hunter.add_component<CapsuleCollider>().radius = 0.4f;
            hunter.add_component<Rigidbody>().is_kinematic = true;
            auto& agent = hunter.add_component<NavMeshAgent>();
            agent.speed = 2.2f;
            agent.base_offset = 1.0f;
            hunter.add_component<Patrol>();
        }
        w.end_build();
    }
};

}  // namespace ld::bench
