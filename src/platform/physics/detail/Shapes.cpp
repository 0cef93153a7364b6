// Bullet shapes from collider fields.
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/detail/PhysicsWorld.h"
#include "platform/render/Mesh.h"

namespace ld::detail {

namespace {

constexpr float kPi = 3.14159265358979f;
// Bodies resting on long triangles sink into them and drift; split them to about this length.
constexpr float kMaxTriangleEdge = 1.0f;

// Returns v if it is finite and above 0, otherwise the fallback. The warning key joins object path
// and field, so each bad field of an object is named once.
float positive(float v, float fallback, const Object& o, const char* field) {
    if (std::isfinite(v) && v > 0.0f) return v;
    log_warn_once(std::string("shape:") + o.path() + field, o.path(), ": ", field, " must be above 0 (found ",
                  v, "); using ", fallback);
    return fallback;
}

// Splits triangles along their longest edge until every edge is short; shared edges are split
// at the same new vertex, so the surface stays closed.
class TriangleSplitter {
public:
    // Keeps references to both vectors, which must outlive the splitter. New midpoints are
    // appended to vertices, so existing indices stay valid while the vector grows.
    TriangleSplitter(std::vector<Vec3>& vertices, std::vector<int>& out) : v_(vertices), out_(out) {}

    // Cuts the longest edge in two and recurses into both halves, keeping the corner order so the
    // facing does not change. A right triangle with legs of 1 has a longest edge of 1.41; its
    // halves have edges 1, 0.71 and 0.71 and are kept.
    void add(int a, int b, int c, int depth = 0) {
        const Vec3 pa = v_[size_t(a)], pb = v_[size_t(b)], pc = v_[size_t(c)];
        if (glm::length(glm::cross(pb - pa, pc - pa)) < 1e-10f) return;  // no area: nothing to hit
        const float ab = glm::distance(pa, pb), bc = glm::distance(pb, pc), ca = glm::distance(pc, pa);
        const float longest = std::max({ab, bc, ca});
        // The depth limit ends the recursion on huge triangles, at no more than 65536 pieces for
        // each input triangle.
        if (longest <= kMaxTriangleEdge || depth >= 16) {
            out_.insert(out_.end(), {a, b, c});
            return;
        }
        if (longest == ab) {
            const int m = midpoint(a, b);
            add(a, m, c, depth + 1);
            add(m, b, c, depth + 1);
        } else if (longest == bc) {
            const int m = midpoint(b, c);
            add(a, b, m, depth + 1);
            add(a, m, c, depth + 1);
        } else {
            const int m = midpoint(c, a);
            add(a, b, m, depth + 1);
            add(m, b, c, depth + 1);
        }
    }

private:
    int midpoint(int a, int b) {
        // Ordering the pair lets two neighbours that name an edge as (3,7) and (7,3) find the same
        // midpoint.
        const auto key = std::minmax(a, b);
        auto it = mid_.find(key);
        if (it != mid_.end()) return it->second;
        v_.push_back((v_[size_t(a)] + v_[size_t(b)]) * 0.5f);
        const int m = static_cast<int>(v_.size()) - 1;
        mid_.emplace(key, m);
        return m;
    }

    std::vector<Vec3>& v_;
    std::vector<int>& out_;
    std::map<std::pair<int, int>, int> mid_;
};

}  // namespace

// Builds from the stored built and built_scale values, with the scale worked into the dimensions.
// for_body matters only to meshes. On false, c.shape is left as it was.
bool PhysicsWorld::build_shape(ColliderEntry& c, bool for_body) {
    const Collider& col = *c.collider;
    const Object& o = col.object();
    const Collider::Shape s = c.built;
    const Vec3 sc = c.built_scale;
    auto d = std::make_unique<ShapeData>();
    using Kind = Collider::Shape::Kind;
    switch (s.kind) {
        case Kind::Box: {
            // A negative size counts by its magnitude; a size of 0 falls back to 1.
            const Vec3 size{positive(std::abs(s.size.x), 1.0f, o, "BoxCollider.size"),
                            positive(std::abs(s.size.y), 1.0f, o, "BoxCollider.size"),
                            positive(std::abs(s.size.z), 1.0f, o, "BoxCollider.size")};
            // Bullet takes half extents: size 2 at scale 3 gives 3. The lower limit keeps a
            // flattened box from having no thickness.
            const Vec3 half = glm::max(size * sc * 0.5f, Vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(to_bt(half));
            // Bullet keeps its margin inside the box; a thin box needs a thinner one.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            d->shape = std::move(box);
            d->volume = 8.0f * half.x * half.y * half.z;
            d->half_extents = half;
            break;
        }
        case Kind::Sphere: {
            // A sphere cannot be stretched, so the largest scale counts: radius 0.5 at scale
            // (1,2,1) becomes 1.
            const float r =
                positive(s.radius, 0.5f, o, "SphereCollider.radius") * std::max({sc.x, sc.y, sc.z});
            d->shape = std::make_unique<btSphereShape>(r);
            d->volume = 4.0f / 3.0f * kPi * r * r * r;
            d->half_extents = Vec3(r);
            break;
        }
        case Kind::Capsule:
        case Kind::Controller: {
            const bool ctl = s.kind == Kind::Controller;
            // A controller always stands along Y, whatever its axis field says.
            const int axis = ctl ? 1 : std::clamp(s.axis, 0, 2);
            // The remainders pick the two axes across the capsule; for axis 2 they are 0 and 1.
            const float across = std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
            const float r =
                positive(s.radius, 0.5f, o, ctl ? "CharacterController.radius" : "CapsuleCollider.radius") *
                across;
            // Height includes both caps, so it cannot be less than two radii; at that limit the
            // capsule is a ball.
            const float h = std::max(
                positive(s.height, 2.0f, o, ctl ? "CharacterController.height" : "CapsuleCollider.height") *
                    sc[axis],
                2.0f * r);
            // Bullet wants the length between the cap centres: height 2 with radius 0.5 gives 1.
            const float mid = h - 2.0f * r;
            if (axis == 0)
                d->shape = std::make_unique<btCapsuleShapeX>(r, mid);
            else if (axis == 1)
                d->shape = std::make_unique<btCapsuleShape>(r, mid);
            else
                d->shape = std::make_unique<btCapsuleShapeZ>(r, mid);
            d->volume = kPi * r * r * mid + 4.0f / 3.0f * kPi * r * r * r;
            d->half_extents = Vec3(r);
            d->half_extents[axis] = h * 0.5f;
            break;
        }
        case Kind::Mesh: {
            if (!s.mesh || s.mesh->triangle_count() == 0) {
                log_warn_once("mesh:" + o.path(), o.path(), ": MeshCollider.mesh ",
                              s.mesh ? "has no triangles" : "is not set", "; the collider touches nothing");
                return false;
            }
            const Mesh& m = *s.mesh;
            std::vector<Vec3> verts;
            verts.reserve(m.positions.size());
            for (const Vec3& p : m.positions) verts.push_back(p * sc);
            Vec3 lo = verts.front(), hi = verts.front();
            for (const Vec3& p : verts) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            // Volume comes from the bounding box, not the surface. The minimum thickness keeps a
            // flat mesh above zero: 2 by 2 gives 0.004.
            const Vec3 ext = glm::max(hi - lo, Vec3(1e-3f));
            d->volume = ext.x * ext.y * ext.z;
            d->half_extents = ext * 0.5f;
            // Bullet's triangle mesh shape is meant for things that do not move, so a body gets
            // the convex hull of the points, which fills in hollows.
            if (for_body) {
                auto hull = std::make_unique<btConvexHullShape>();
                // Passing false puts off the bounds update for each point, so recalcLocalAabb must
                // follow the loop.
                for (const Vec3& p : verts) hull->addPoint(to_bt(p), false);
                hull->recalcLocalAabb();
                hull->optimizeConvexHull();
                hull->setMargin(0.004f);
                d->shape = std::move(hull);
                break;
            }
            std::vector<int> tris;
            TriangleSplitter split(verts, tris);
            // Drops an incomplete last triangle: 10 indices are read as 9.
            const size_t n = m.indices.size() / 3 * 3;
            for (size_t i = 0; i < n; i += 3) {
                const uint32_t a = m.indices[i], b = m.indices[i + 1], cc = m.indices[i + 2];
                // Checked against the mesh's own vertex count, because verts grows as triangles
                // are split and would let bad indices through.
                if (a >= m.positions.size() || b >= m.positions.size() || cc >= m.positions.size()) {
                    log_warn_once("mesh-index:" + o.path(), o.path(), ": MeshCollider.mesh \"", m.name(),
                                  "\" has triangle corners past its vertices; those triangles are left out");
                    continue;
                }
                split.add(int(a), int(b), int(cc));
            }
            if (tris.empty()) {
                log_warn_once("mesh:" + o.path(), o.path(), ": MeshCollider.mesh \"", m.name(),
                              "\" has no triangle with an area; the collider touches nothing");
                return false;
            }
            // Copied only after splitting, when verts holds the added midpoints that tris refers
            // to.
            d->vertices.reserve(verts.size() * 3);
            for (const Vec3& p : verts) d->vertices.insert(d->vertices.end(), {p.x, p.y, p.z});
            d->indices = std::move(tris);
            // Bullet keeps these pointers rather than copying the data, so the vectors live in
            // ShapeData beside the shape and must not be resized while it exists.
            d->mesh = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(d->indices.size() / 3), d->indices.data(), 3 * static_cast<int>(sizeof(int)),
                static_cast<int>(verts.size()), d->vertices.data(), 3 * static_cast<int>(sizeof(float)));
            // The constructor builds its search tree from the arrays at once, so they must be
            // complete by now.
            d->shape = std::make_unique<btBvhTriangleMeshShape>(d->mesh.get(), true);
            break;
        }
    }
    c.shape = std::move(d);
    return true;
}

}  // namespace ld::detail
