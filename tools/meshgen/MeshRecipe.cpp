/*
 * Turns recipe text into one triangle mesh and writes meshes out as OBJ text. parse_mesh keeps a
 * single pending Shape that the lines after it fill in; the next shape keyword, or the end of the
 * text, hands it to finish. That checks the shape, builds it about the origin into a Build of its
 * own, and has place scale, turn, move and mirror it into the shared MeshData. Builders give each
 * vertex an outward normal first, because the winding of the triangles is decided from those
 * normals. A bad recipe throws recipe::Error, so no partial mesh is returned.
 */
#include "MeshRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "Geometry.h"
#include "RecipeReader.h"

namespace ld::meshgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One point of a lathe's profile: its distance from the Y axis and its height. A sharp ring ends
// one smoothly shaded run and begins the next.
struct Ring {
    double radius = 0, height = 0;
    bool sharp = false;
};
// One cross-section of a loft. rx and rz are measured from the centre, so a width of 0.5 in the
// recipe makes a section 1 across. round is the superellipse exponent and turn is in degrees about
// the path.
struct Section {
    V3 centre;
    double rx = 0, rz = 0, round = 2, turn = 0;
};

// One shape of the recipe as written: its kind, its own values and where it is put.
struct Shape {
    enum class Kind { Lathe, Loft, Extrude, Box, Sphere } kind = Kind::Box;
    // Kept with the file name because a shape is checked when the next one starts, by which time
    // the reader has moved on; fail() can still point at the line that opened the shape.
    int line = 0;
    std::string file;
    int segments = 16;
    int rings = 8;  // sphere
    bool loop = false;
    double depth = 0, radius = 0;
    V3 size;
    std::vector<Ring> profile;
    std::vector<Section> sections;
    std::vector<V2> points;
    V3 scale{1, 1, 1}, turn, at;
    bool mirror[3] = {false, false, false};

    [[noreturn]] void fail(const std::string& field, const std::string& message) const {
        throw recipe::Error(file, line, field, message);
    }
};

// Vertices and triangles of one shape being built, with the normals used as hints for the
// winding until the smooth groups are shaded from their faces.
struct Build {
    std::vector<Vertex> v;
    std::vector<std::array<uint32_t, 3>> t;

    // Never merges vertices: two at one place may need different normals or texture coordinates.
    // The index returned stays valid because vertices are only appended.
    uint32_t add(V3 p, V3 n, V2 uv) {
        v.push_back({p, n, uv});
        return static_cast<uint32_t>(v.size() - 1);
    }
    // A triangle facing the way its corners' normals point; a sliver of no area is left out.
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        // The normal's length is twice the area, so the limit applies to that. This is what lets a
        // quad with two corners at one point, as at a ball's pole, come out as a single triangle.
        const V3 f = face_normal(v[a].position, v[b].position, v[c].position);
        if (length(f) < 1e-12) return;
        const V3 hint = v[a].normal + v[b].normal + v[c].normal;
        // The corners may be passed in either order, but their normals must already point
        // outwards, since they alone settle which way the triangle faces.
        if (dot(f, hint) < 0) std::swap(b, c);
        t.push_back({a, b, c});
    }
    // Corners go round the edge in order; the quad is split along the diagonal from a to c.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    // Shades vertices [from, end) from the faces they share, corners at one place alike (so the
    // seam of a lathe and the pole of a ball show no crease).
    void smooth(size_t from_vertex, size_t from_triangle) {
        using Key = std::tuple<long long, long long, long long>;
        // Positions are matched on a grid of one millionth, so sines and cosines that differ in
        // their last digits at a seam still give the same key.
        auto key = [](V3 p) {
            return Key{std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6)};
        };
        std::map<Key, V3> sums;
        // Triangles before from_triangle are ignored, which keeps a crease between separately
        // smoothed runs even where their vertices coincide. The face normals are not normalised,
        // so a large face counts for more than a small one.
        for (size_t i = from_triangle; i < t.size(); ++i) {
            const auto& tr = t[i];
            const V3 f = face_normal(v[tr[0]].position, v[tr[1]].position, v[tr[2]].position);
            for (uint32_t c : tr) {
                V3& s = sums[key(v[c].position)];
                s = s + f;
            }
        }
        for (size_t i = from_vertex; i < v.size(); ++i) {
            auto it = sums.find(key(v[i].position));
            // If the faces at a point cancel out, or no triangle touches it, the vertex keeps the
            // normal it was built with.
            if (it != sums.end()) v[i].normal = normalized(it->second, v[i].normal);
        }
    }
};

// Closes an end with a fan of triangles around its centre. The rim must repeat its first point at
// the end, as the loop does not wrap round. The cap has vertices of its own, so its flat normal
// leaves a hard edge against the side.
void cap(Build& b, const std::vector<V3>& rim, V3 centre, V3 normal) {
    const uint32_t mid = b.add(centre, normal, {0.5, 0.5});
    std::vector<uint32_t> ids;
    for (const V3& p : rim) {
        const V3 d = p - centre;
        ids.push_back(b.add(p, normal, {0.5 + d.x, 0.5 + d.z}));
    }
    for (size_t i = 0; i + 1 < ids.size(); ++i) b.tri(mid, ids[i], ids[i + 1]);
}

void build_lathe(const Shape& s, Build& b) {
    const int n = s.segments;
    const auto& p = s.profile;
    const size_t count = p.size();
    // Which side of the profile is outside: the profile, closed along the axis, runs
    // counter-clockwise in (radius, height) when it is written from the bottom up.
    double area = 0;
    {
        // An open profile is closed along the axis with two extra points; a looped one is already
        // closed.
        std::vector<V2> outline;
        if (!s.loop) outline.push_back({0, p.front().height});
        for (const Ring& r : p) outline.push_back({r.radius, r.height});
        if (!s.loop) outline.push_back({0, p.back().height});
        for (size_t i = 0; i < outline.size(); ++i) {
            const V2& q = outline[i];
            const V2& r = outline[(i + 1) % outline.size()];
            area += q.u * r.v - r.u * q.v;
        }
    }
    // The sum is twice the signed area. Rings (1, 0) and (1, 2) give the outline (0, 0), (1, 0),
    // (1, 2), (0, 2) and a sum of 4, so out is 1. Written from the top down, the same rings give
    // -4, and the flipped sign still turns the normals outwards.
    const double out = area >= 0 ? 1.0 : -1.0;
    // Runs of rings between sharp ones are shaded smooth; a sharp ring starts a new run.
    size_t start = 0;
    // Texture v is the distance travelled along the profile. It carries on from run to run, so the
    // texture does not restart at a sharp ring.
    double along = 0;
    while (start + 1 < count) {
        // With four rings of which the second is sharp, the runs are rings 0 to 1 and 1 to 3. The
        // sharp ring is built in both, and so has a separate normal on each side of the crease.
        size_t end = start + 1;
        while (end + 1 < count && !p[end].sharp) ++end;
        const size_t first_vertex = b.v.size(), first_tri = b.t.size();
        std::vector<std::vector<uint32_t>> rows;
        for (size_t i = start; i <= end; ++i) {
            // The profile's outward side: its direction turned towards the axis's outside.
            const size_t lo = i == start ? i : i - 1, hi = i == end ? i : i + 1;
            // The slope is taken between the neighbouring rings but stays within the run, so the
            // far side of a sharp ring does not tilt the normals here.
            const double dr = p[hi].radius - p[lo].radius, dy = p[hi].height - p[lo].height;
            // The first ring of a run adds nothing, as the run before has already counted the
            // distance to it.
            if (i > start) along += std::hypot(p[i].radius - p[i - 1].radius, p[i].height - p[i - 1].height);
            std::vector<uint32_t> row;
            // One more vertex than there are segments: the last lies on the first but has u = 1
            // instead of 0, so the texture does not run backwards across the final quad.
            for (int j = 0; j <= n; ++j) {
                const double a = 2 * kPi * j / n;
                const double c = std::cos(a), sn = std::sin(a);
                const V3 pos{p[i].radius * c, p[i].height, p[i].radius * sn};
                const V3 nrm = normalized(V3{dy * c, -dr, dy * sn} * out, V3{c, 0, sn});
                row.push_back(b.add(pos, nrm, {double(j) / n, along}));
            }
            rows.push_back(std::move(row));
        }
        for (size_t r = 0; r + 1 < rows.size(); ++r)
            for (int j = 0; j < n; ++j) b.quad(rows[r][j], rows[r][j + 1], rows[r + 1][j + 1], rows[r + 1][j]);
        // Done for each run before the caps are added, so neither the next run nor a cap affects
        // this shading. When a loop is a single run, its first and last rings coincide and are
        // shaded as one.
        b.smooth(first_vertex, first_tri);
        start = end;
    }
    if (s.loop) return;
    auto rim = [&](const Ring& r) {
        std::vector<V3> out;
        for (int j = 0; j <= n; ++j) {
            const double a = 2 * kPi * j / n;
            out.push_back({r.radius * std::cos(a), r.height, r.radius * std::sin(a)});
        }
        return out;
    };
    // An end on the axis has already closed to a point and needs no cap.
    if (p.front().radius > 1e-9) {
        // The cap faces away from the neighbouring ring. For heights 0 to 2 the front cap faces
        // down and the back one up; for 2 to 0 they change places.
        const double down = p.front().height <= p[1].height ? -1 : 1;
        cap(b, rim(p.front()), {0, p.front().height, 0}, {0, down, 0});
    }
    if (p.back().radius > 1e-9) {
        const double up = p.back().height >= p[count - 2].height ? 1 : -1;
        cap(b, rim(p.back()), {0, p.back().height, 0}, {0, up, 0});
    }
}

// A point of a rounded section (a superellipse: 2 is an ellipse, larger is squarer) and the
// outward direction there in the section's plane.
std::pair<V2, V2> superellipse(double a, double rx, double rz, double round) {
    const double c = std::cos(a), s = std::sin(a);
    // The exponent pulls points towards the corners as round grows. At 45 degrees with both radii
    // 1, round 2 gives x = 0.707, while round 4 gives the square root of that, 0.841.
    const double e = 2.0 / round;
    auto powsign = [](double v, double k) { return (v < 0 ? -1.0 : 1.0) * std::pow(std::abs(v), k); };
    const double x = rx * powsign(c, e), z = rz * powsign(s, e);
    // The direction is the gradient of the superellipse equation and is not of unit length, so the
    // caller normalises it. The lower bound on the radii avoids a division by zero for a section
    // that shrinks to a point or a line.
    const double gx = powsign(x / std::max(rx, 1e-9), round - 1) / std::max(rx, 1e-9);
    const double gz = powsign(z / std::max(rz, 1e-9), round - 1) / std::max(rz, 1e-9);
    return {{x, z}, {gx, gz}};
}

void build_loft(const Shape& s, Build& b) {
    const int n = s.segments;
    const auto& sec = s.sections;
    const size_t count = sec.size();
    std::vector<std::vector<V3>> rims;
    std::vector<V3> tangents;
    const size_t first_vertex = b.v.size(), first_tri = b.t.size();
    std::vector<std::vector<uint32_t>> rows;
    double along = 0;
    // The section's width runs along X where the path allows; along a bending path each section's
    // width follows on from the one before (so the surface never twists through itself).
    V3 carried{1, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        // The path's direction at a section runs from the section before to the one after; at
        // either end the section itself stands in for the missing neighbour.
        const V3 t = normalized(sec[std::min(i + 1, count - 1)].centre - sec[i > 0 ? i - 1 : 0].centre);
        // Taking away the part along the path leaves the width square to it. If the path runs
        // straight along the carried width, nothing is left, and Z is used instead: a loft that
        // starts along X gets its width along Z.
        V3 side = carried - t * dot(carried, t);
        if (length(side) < 1e-6) side = V3{0, 0, 1} - t * t.z;
        side = normalized(side);
        // Stored before the section's own turn is applied, so a turn affects that section alone
        // and does not build up along the path.
        carried = side;
        // For a path going up Y with its width along X, this gives depth along +Z.
        V3 depth = cross(side, t);
        // A section may be turned about the path.
        const double k = sec[i].turn * kPi / 180.0;
        // Held in side2 because the next line still needs the unturned side. At 90 degrees the
        // width points where the depth did, and the depth points along the old width reversed.
        const V3 side2 = side * std::cos(k) + depth * std::sin(k);
        depth = depth * std::cos(k) - side * std::sin(k);
        side = side2;
        if (i > 0) along += length(sec[i].centre - sec[i - 1].centre);
        std::vector<uint32_t> row;
        std::vector<V3> rim;
        for (int j = 0; j <= n; ++j) {
            const auto [pt, g] = superellipse(2 * kPi * j / n, sec[i].rx, sec[i].rz, sec[i].round);
            const V3 pos = sec[i].centre + side * pt.u + depth * pt.v;
            const V3 nrm = normalized(side * g.u + depth * g.v, side);
            row.push_back(b.add(pos, nrm, {double(j) / n, along}));
            rim.push_back(pos);
        }
        rows.push_back(std::move(row));
        rims.push_back(std::move(rim));
        tangents.push_back(t);
    }
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (int j = 0; j < n; ++j) b.quad(rows[r][j], rows[r][j + 1], rows[r + 1][j + 1], rows[r + 1][j]);
    // The sides are smoothed as one group. The caps must come after this, or their faces would be
    // averaged in and round off the end edges.
    b.smooth(first_vertex, first_tri);
    // Each cap faces out along the path, backwards at the first section and forwards at the last.
    // A section with no width or no depth encloses no area, so it gets none.
    if (sec.front().rx > 1e-9 && sec.front().rz > 1e-9) cap(b, rims.front(), sec.front().centre, -tangents.front());
    if (sec.back().rx > 1e-9 && sec.back().rz > 1e-9) cap(b, rims.back(), sec.back().centre, tangents.back());
}

// Positive when the points run counter-clockwise. The last point joins back to the first, so the
// outline need not repeat it.
double signed_area(const std::vector<V2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const V2& q = p[i];
        const V2& r = p[(i + 1) % p.size()];
        a += q.u * r.v - r.u * q.v;
    }
    return a / 2;
}

// Ear clipping of a simple polygon given counter-clockwise; false if it is not simple.
bool triangulate(const std::vector<V2>& p, std::vector<std::array<size_t, 3>>& out) {
    // Works on indices into p, so the triangles can be applied to the vertices of either end of an
    // extrusion.
    std::vector<size_t> idx(p.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    auto cross2 = [](V2 a, V2 b, V2 c) { return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u); };
    auto inside = [&](V2 q, V2 a, V2 b, V2 c) {
        // Points on an edge do not count as inside, so a corner that merely touches a candidate
        // ear does not block it.
        return cross2(a, b, q) > 1e-12 && cross2(b, c, q) > 1e-12 && cross2(c, a, q) > 1e-12;
    };
    size_t guard = 0;
    while (idx.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const size_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            // A corner that bends inwards or lies on a straight line cannot be cut off as an ear.
            if (cross2(p[ia], p[ib], p[ic]) <= 1e-12) continue;
            bool ear = true;
            for (size_t k : idx)
                if (k != ia && k != ib && k != ic && inside(p[k], p[ia], p[ib], p[ic])) {
                    ear = false;
                    break;
                }
            if (!ear) continue;
            out.push_back({ia, ib, ic});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        // A full round without an ear means the outline cannot be divided. Otherwise one corner
        // goes each time, so n points end as n - 2 triangles: six points give three ears and the
        // final triangle.
        if (!clipped || ++guard > 100000) return false;
    }
    out.push_back({idx[0], idx[1], idx[2]});
    return true;
}

void build_extrude(const Shape& s, Build& b) {
    std::vector<V2> p = s.points;
    // Both triangulate and the edge normals below rely on counter-clockwise order, so a recipe may
    // list its points either way round.
    if (signed_area(p) < 0) std::reverse(p.begin(), p.end());
    std::vector<std::array<size_t, 3>> tris;
    if (!triangulate(p, tris)) s.fail("point", "the outline crosses itself");
    const double h = s.depth / 2;
    // The same triangles serve both ends; tri turns them to match the normal, which is -Z on one
    // and +Z on the other.
    for (double side : {-1.0, 1.0}) {
        std::vector<uint32_t> ids;
        for (const V2& q : p) ids.push_back(b.add({q.u, q.v, side * h}, {0, 0, side}, {q.u, q.v}));
        for (const auto& tr : tris) b.tri(ids[tr[0]], ids[tr[1]], ids[tr[2]]);
    }
    double along = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const V2 q = p[i], r = p[(i + 1) % p.size()];
        const double len = std::hypot(r.u - q.u, r.v - q.v);
        // Counter-clockwise: the outside of an edge is to its right.
        const V3 out = normalized(V3{r.v - q.v, -(r.u - q.u), 0});
        // Each edge gets four vertices of its own, so the corners of the outline stay hard. u runs
        // round the outline by length and v across the depth.
        const uint32_t a = b.add({q.u, q.v, -h}, out, {along, 0});
        const uint32_t c = b.add({r.u, r.v, -h}, out, {along + len, 0});
        const uint32_t d = b.add({r.u, r.v, h}, out, {along + len, s.depth});
        const uint32_t e = b.add({q.u, q.v, h}, out, {along, s.depth});
        b.quad(a, c, d, e);
        along += len;
    }
}

void build_box(const Shape& s, Build& b) {
    const V3 h = s.size * 0.5;
    const V3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k)
        for (double side : {-1.0, 1.0}) {
            const V3 n = axes[k] * side;
            const V3 u = axes[(k + 1) % 3], w = axes[(k + 2) % 3];
            // Builds a corner of a cube reaching from -1 to 1 and scales it by the half size. For
            // size (2, 4, 6), corner(-1, -1) on the +X face is at (1, -2, -3), with texture
            // coordinates (-2, -3) in the same units.
            auto corner = [&](double a, double c) {
                const V3 p = mul(n + u * a + w * c, h);
                return b.add(p, n, {dot(p, u), dot(p, w)});
            };
            b.quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
        }
}

void build_sphere(const Shape& s, Build& b) {
    const size_t first_vertex = b.v.size(), first_tri = b.t.size();
    std::vector<std::vector<uint32_t>> rows;
    for (int i = 0; i <= s.rings; ++i) {
        // Rows run from the bottom pole to the top, so there are rings + 1 of them. The defaults
        // of 8 rings and 16 segments make 9 rows of 17 vertices, and the quads at the two poles
        // shrink to one triangle each.
        const double lat = -kPi / 2 + kPi * i / s.rings;
        std::vector<uint32_t> row;
        for (int j = 0; j <= s.segments; ++j) {
            const double lon = 2 * kPi * j / s.segments;
            const V3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            row.push_back(b.add(n * s.radius, n, {double(j) / s.segments, double(i) / s.rings}));
        }
        rows.push_back(std::move(row));
    }
    for (int i = 0; i < s.rings; ++i)
        for (int j = 0; j < s.segments; ++j)
            b.quad(rows[i][j], rows[i][j + 1], rows[i + 1][j + 1], rows[i + 1][j]);
    b.smooth(first_vertex, first_tri);
}

// Puts a built shape where the recipe says and adds it, with its mirrored copies, to the mesh.
void place(const Shape& s, Build& b, MeshData& mesh) {
    const M3 r = euler_degrees(s.turn);
    for (Vertex& v : b.v) {
        // The order is scale, turn, then move, so a scale follows the shape's own axes and does
        // not stretch the offset in at.
        v.position = r * mul(v.position, s.scale) + s.at;
        // Normals are divided by the scale to stay square to a stretched surface: with X scaled by
        // 2, the direction (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
        v.normal = normalized(r * div(v.normal, s.scale), v.normal);
    }
    // Mirroring follows the move, so it reflects across the mesh's own origin planes: a shape at x
    // = 2 gains a copy at x = -2. Each axis doubles what is there, so x and y together make four
    // copies.
    std::vector<Build> copies{b};
    for (int axis = 0; axis < 3; ++axis) {
        if (!s.mirror[axis]) continue;
        // The count is fixed first because copies grows inside the loop. m is a copy of its own
        // for the same reason, as push_back may move the elements.
        const size_t n = copies.size();
        for (size_t i = 0; i < n; ++i) {
            Build m = copies[i];
            for (Vertex& v : m.v) {
                double* p[3] = {&v.position.x, &v.position.y, &v.position.z};
                double* q[3] = {&v.normal.x, &v.normal.y, &v.normal.z};
                *p[axis] = -*p[axis];
                *q[axis] = -*q[axis];
            }
            // A mirror image winds the other way round.
            for (auto& t : m.t) std::swap(t[1], t[2]);
            copies.push_back(std::move(m));
        }
    }
    for (const Build& c : copies) {
        // A copy's indices start at 0, so they are shifted past the vertices already in the mesh.
        const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), c.v.begin(), c.v.end());
        for (const auto& t : c.t) mesh.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    }
}

// Checks, builds and places the pending shape, then leaves the pointer empty. With nothing pending
// it does nothing, which covers the first shape of a recipe.
void finish(std::unique_ptr<Shape>& s, MeshData& mesh) {
    if (!s) return;
    // These checks must come before the builders, which read the first two rings or sections
    // without testing for them. A loop's ends are compared exactly, so the recipe has to repeat
    // the same numbers.
    switch (s->kind) {
        case Shape::Kind::Lathe:
            if (s->profile.size() < 2) s->fail("ring", "a lathe needs at least two rings");
            if (s->loop && (s->profile.front().radius != s->profile.back().radius ||
                            s->profile.front().height != s->profile.back().height))
                s->fail("loop", "a looped profile ends where it starts");
            break;
        case Shape::Kind::Loft:
            if (s->sections.size() < 2) s->fail("section", "a loft needs at least two sections");
            break;
        case Shape::Kind::Extrude:
            if (s->points.size() < 3) s->fail("point", "an outline needs at least three points");
            if (std::abs(signed_area(s->points)) < 1e-12) s->fail("point", "the outline has no area");
            break;
        default:
            break;
    }
    Build b;
    switch (s->kind) {
        case Shape::Kind::Lathe: build_lathe(*s, b); break;
        case Shape::Kind::Loft: build_loft(*s, b); break;
        case Shape::Kind::Extrude: build_extrude(*s, b); break;
        case Shape::Kind::Box: build_box(*s, b); break;
        case Shape::Kind::Sphere: build_sphere(*s, b); break;
    }
    place(*s, b, mesh);
    s.reset();
}

V3 vector3(recipe::Line& l, std::string_view field, double lo, double hi) {
    const double x = l.number(field, lo, hi);
    const double y = l.number(field, lo, hi);
    const double z = l.number(field, lo, hi);
    return {x, y, z};
}

}  // namespace

MeshData parse_mesh(std::string_view text, const std::string& display_name, const std::string& name) {
    MeshData mesh;
    mesh.name = name;
    std::unique_ptr<Shape> shape;
    constexpr double kFar = 100.0;  // metres: nothing the game models is larger
    for (recipe::Line& l : recipe::read_lines(text, display_name)) {
        const std::string key = l.keyword();
        // The previous shape is finished before its place is taken, so a fault in it is reported
        // before this line's own values are read.
        auto start = [&](Shape::Kind kind) {
            finish(shape, mesh);
            shape = std::make_unique<Shape>();
            shape->kind = kind;
            shape->line = l.number();
            shape->file = l.file();
        };
        auto current = [&]() -> Shape& {
            if (!shape) l.fail(key, "'" + key + "' comes before any shape (lathe, loft, extrude, box, sphere)");
            return *shape;
        };
        if (key == "lathe") {
            start(Shape::Kind::Lathe);
            // The callback returns false for an option name it does not know. It writes to shape
            // directly, which start has just replaced.
            l.options([&](const std::string& o, recipe::Line& ln) {
                if (o == "segments") shape->segments = ln.integer(o, 3, 128);
                else if (o == "loop") shape->loop = true;
                else return false;
                return true;
            });
        } else if (key == "loft") {
            start(Shape::Kind::Loft);
            l.options([&](const std::string& o, recipe::Line& ln) {
                if (o != "segments") return false;
                shape->segments = ln.integer(o, 3, 128);
                return true;
            });
        } else if (key == "extrude") {
            start(Shape::Kind::Extrude);
            shape->depth = l.number("extrude", 1e-4, kFar);
            l.end();
        } else if (key == "box") {
            start(Shape::Kind::Box);
            shape->size = vector3(l, "box", 1e-4, kFar);
            l.end();
        } else if (key == "sphere") {
            start(Shape::Kind::Sphere);
            shape->radius = l.number("sphere", 1e-4, kFar);
            l.options([&](const std::string& o, recipe::Line& ln) {
                if (o == "segments") shape->segments = ln.integer(o, 3, 128);
                else if (o == "rings") shape->rings = ln.integer(o, 2, 64);
                else return false;
                return true;
            });
        } else if (key == "ring") {
            Shape& s = current();
            if (s.kind != Shape::Kind::Lathe) l.fail(key, "'ring' belongs to a lathe");
            Ring r;
            r.radius = l.number("radius", 0, kFar);
            r.height = l.number("height", -kFar, kFar);
            r.sharp = l.accept("sharp");
            l.end();
            s.profile.push_back(r);
        } else if (key == "section") {
            Shape& s = current();
            if (s.kind != Shape::Kind::Loft) l.fail(key, "'section' belongs to a loft");
            Section c;
            c.centre = vector3(l, "centre", -kFar, kFar);
            c.rx = l.number("width", 0, kFar);
            c.rz = l.number("depth", 0, kFar);
            l.options([&](const std::string& o, recipe::Line& ln) {
                if (o == "round") c.round = ln.number(o, 1, 12);
                else if (o == "turn") c.turn = ln.number(o, -360, 360);
                else return false;
                return true;
            });
            // The path's direction comes from the differences between centres, so two neighbouring
            // sections at one place would leave it undefined.
            if (!s.sections.empty() && length(c.centre - s.sections.back().centre) < 1e-9)
                l.fail("centre", "a section must not sit where the one before it does");
            s.sections.push_back(c);
        } else if (key == "point") {
            Shape& s = current();
            if (s.kind != Shape::Kind::Extrude) l.fail(key, "'point' belongs to an extrude");
            const double x = l.number("x", -kFar, kFar);
            const double y = l.number("y", -kFar, kFar);
            l.end();
            s.points.push_back({x, y});
        } else if (key == "at") {
            current().at = vector3(l, key, -kFar, kFar);
            l.end();
        } else if (key == "turn") {
            current().turn = vector3(l, key, -720, 720);
            l.end();
        } else if (key == "scale") {
            Shape& s = current();
            // One number scales evenly, so "scale 2" means the same as "scale 2 2 2". The lower
            // limit is above zero because place divides the normals by the scale.
            const double x = l.number(key, 1e-4, 1000);
            if (l.done()) {
                s.scale = {x, x, x};
            } else {
                const double y = l.number(key, 1e-4, 1000);
                const double z = l.number(key, 1e-4, 1000);
                s.scale = {x, y, z};
            }
            l.end();
        } else if (key == "mirror") {
            // One line may name several axes, and the position of the matched word in the list is
            // the index into mirror. Later lines add axes, whereas a repeated at, turn or scale
            // replaces the earlier one.
            Shape& s = current();
            while (!l.done()) s.mirror[l.choice("mirror", {"x", "y", "z"})] = true;
        } else {
            l.fail(key, "unknown directive '" + key + "'");
        }
    }
    // No keyword follows the last shape, so it is finished here.
    finish(shape, mesh);
    if (mesh.triangles.empty()) throw recipe::Error(display_name, 1, "lathe", "the recipe makes no shape");
    return mesh;
}

MeshData load_mesh(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw recipe::Error(path, 0, "", "cannot read the recipe");
    std::stringstream text;
    text << in.rdbuf();
    // Without a separator, find_last_of gives npos, and adding 1 wraps it to 0, which keeps the
    // whole path. Only the last extension is removed: "props/barrel.v2.txt" becomes "barrel.v2".
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    name = name.substr(0, name.find_last_of('.'));
    return parse_mesh(text.str(), path, name);
}

std::string to_obj(const MeshData& mesh) {
    std::string out = "# " + mesh.name + ": made by ld_meshgen from its recipe\n";
    // The longest face line, nine numbers of ten digits with their separators, takes about 100
    // characters.
    char buf[160];
    // Values that would round to zero at six decimals become plain 0, so positions do not print as
    // "-0.000000".
    auto num = [](double v) { return std::abs(v) < 5e-7 ? 0.0 : v; };
    for (const Vertex& v : mesh.vertices) {
        // Negating X turns the left-handed axes into OBJ's right-handed ones. The mirroring also
        // reverses the sense of the triangles, so their corner order can be written unchanged and
        // comes out counter-clockwise from outside.
        std::snprintf(buf, sizeof buf, "v %.6f %.6f %.6f\n", num(-v.position.x), num(v.position.y), num(v.position.z));
        out += buf;
    }
    for (const Vertex& v : mesh.vertices) {
        // v is flipped because OBJ counts it from the bottom of the image.
        std::snprintf(buf, sizeof buf, "vt %.5f %.5f\n", num(v.uv.u), num(1.0 - v.uv.v));
        out += buf;
    }
    for (const Vertex& v : mesh.vertices) {
        std::snprintf(buf, sizeof buf, "vn %.5f %.5f %.5f\n", num(-v.normal.x), num(v.normal.y), num(v.normal.z));
        out += buf;
    }
    for (const auto& t : mesh.triangles) {
        // OBJ counts from 1. One index serves for position, texture and normal because the loops
        // above write one of each per vertex, in the same order.
        std::snprintf(buf, sizeof buf, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", t[0] + 1, t[0] + 1, t[0] + 1, t[1] + 1,
                      t[1] + 1, t[1] + 1, t[2] + 1, t[2] + 1, t[2] + 1);
        out += buf;
    }
    return out;
}

double signed_volume(const MeshData& mesh) {
    double v = 0;
    for (const auto& t : mesh.triangles) {
        const V3 a = mesh.vertices[t[0]].position, b = mesh.vertices[t[1]].position, c = mesh.vertices[t[2]].position;
        // Adds six times the signed volume of the tetrahedron between the origin and the triangle.
        // A closed mesh facing outwards gives a positive total: for a unit cube about the origin,
        // each face adds 0.5 x 2, making 6, and the result is 1. Shapes that overlap are each
        // counted in full.
        v += dot(a, face_normal(a, b, c));
    }
    return v / 6;
}

}  // namespace ld::meshgen
