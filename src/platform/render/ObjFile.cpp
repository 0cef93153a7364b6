/*
 * Reads OBJ text line by line into one indexed triangle mesh. Positions, normals and texture
 * coordinates are gathered in separate lists, and face lines join them into vertices, sharing one
 * vertex between corners that name the same three entries. Once the whole text is read, corners
 * without a normal get a computed one and the bounds are measured. The first bad line ends the
 * parse.
 */
#include "platform/render/ObjFile.h"

#include <charconv>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "platform/core/CharConv.h"

namespace ld {

namespace {

// Cuts the word off the front of `line`, so repeated calls walk along it; an empty result means
// the line is used up.
std::string_view next_word(std::string_view& line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    const std::string_view w = line.substr(i, j - i);
    line.remove_prefix(j);
    return w;
}

bool parse_float(std::string_view w, float& out) {
    if (w.empty()) return false;
    // from_chars takes a leading minus but not a plus.
    if (w.front() == '+') w.remove_prefix(1);
    const auto [end, ec] = ld::from_chars(w.data(), w.data() + w.size(), out);
    // "inf" and "nan" read as numbers, but no vertex can stand there.
    return ec == std::errc() && end == w.data() + w.size() && std::isfinite(out);
}

// An OBJ index (1-based, negative from the end) into a 0-based one; -1 when absent, -2 when bad.
long parse_index(std::string_view w, size_t count) {
    if (w.empty()) return -1;
    long i = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), i);
    if (ec != std::errc() || end != w.data() + w.size() || i == 0) return -2;
    const long n = static_cast<long>(count);
    // With 8 entries, "1" gives 0, "-1" gives 7, and "9" or "-9" gives -2.
    const long r = i > 0 ? i - 1 : n + i;
    return r >= 0 && r < n ? r : -2;
}

}  // namespace

std::shared_ptr<Mesh> parse_obj(std::string_view text, std::string& error) {
    std::vector<Vec3> pos, nrm;
    std::vector<Vec2> tex;
    auto mesh = std::make_shared<Mesh>();
    // OBJ indexes position, texture and normal separately, while a mesh has one index for all
    // three, so each distinct triple becomes a vertex of its own.
    std::map<std::tuple<long, long, long>, uint32_t> corners;
    std::vector<bool> needs_normal;
    int line_no = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::string_view kind = next_word(line);
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(line_no) + ": " + why;
            return nullptr;
        };
        if (kind == "v" || kind == "vn" || kind == "vt") {
            float f[3] = {0, 0, 0};
            const int n = kind == "vt" ? 2 : 3;
            for (int i = 0; i < n; ++i)
                if (!parse_float(next_word(line), f[i]))
                    return bad("\"" + std::string(kind) + "\" needs " + std::to_string(n) +
                               " numbers");
            if (kind == "v")
                pos.push_back({-f[0], f[1], f[2]});
            else if (kind == "vn")
                nrm.push_back(normalized_or_zero(Vec3(-f[0], f[1], f[2])));
            else
                tex.push_back({f[0], 1.0f - f[1]});
        } else if (kind == "f") {
            std::vector<uint32_t> face;
            for (std::string_view w = next_word(line); !w.empty(); w = next_word(line)) {
                // "3/7/2" splits into all three parts, "3//2" leaves the texture empty, and "3"
                // leaves both texture and normal empty.
                const size_t s1 = w.find('/');
                const std::string_view pw = w.substr(0, s1);
                std::string_view tw, nw;
                if (s1 != std::string_view::npos) {
                    const std::string_view rest = w.substr(s1 + 1);
                    const size_t s2 = rest.find('/');
                    tw = rest.substr(0, s2);
                    if (s2 != std::string_view::npos) nw = rest.substr(s2 + 1);
                }
                // Counts are those read so far: negative indices count back from this line, and a
                // face naming a later vertex is refused.
                const long pi = parse_index(pw, pos.size()), ti = parse_index(tw, tex.size()),
                           ni = parse_index(nw, nrm.size());
                // A position is required, so its -1 is an error too; a missing texture or normal
                // is allowed.
                if (pi < 0 || ti == -2 || ni == -2)
                    return bad("face corner \"" + std::string(w) + "\" names no vertex");
                auto [it, fresh] = corners.try_emplace(
                    {pi, ti, ni}, static_cast<uint32_t>(mesh->positions.size()));
                // needs_normal grows with the vertex lists, as the last pass uses one index for
                // both.
                if (fresh) {
                    mesh->positions.push_back(pos[static_cast<size_t>(pi)]);
                    mesh->uvs.push_back(ti >= 0 ? tex[static_cast<size_t>(ti)] : Vec2(0.0f));
                    mesh->normals.push_back(ni >= 0 ? nrm[static_cast<size_t>(ni)] : Vec3(0.0f));
                    needs_normal.push_back(ni < 0);
                }
                face.push_back(it->second);
            }
            if (face.size() < 3) return bad("a face needs at least 3 corners");
            // Fans from the first corner: 0 1 2 3 gives (0, 1, 2) and (0, 2, 3). This fits convex
            // polygons.
            for (size_t i = 1; i + 1 < face.size(); ++i)
                mesh->indices.insert(mesh->indices.end(), {face[0], face[i], face[i + 1]});
        }
    }
    if (mesh->indices.empty()) {
        error = "no faces";
        return nullptr;
    }
    // Corners without a normal get the area-weighted normal of the faces that share their position.
    bool any = false;
    for (bool b : needs_normal) any = any || b;
    if (any) {
        // Keyed by position, not vertex index, so corners split only by their texture coordinates
        // still share a normal and no crease shows at the seam. Mirroring X can make -0, which
        // compares equal to 0 here; parse_float has refused NaN, which would upset the map's
        // ordering.
        std::map<std::tuple<float, float, float>, Vec3> sums;
        const auto key = [&](uint32_t i) {
            const Vec3 p = mesh->positions[i];
            return std::make_tuple(p.x, p.y, p.z);
        };
        for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
            const uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], c = mesh->indices[t + 2];
            const Vec3& pa = mesh->positions[a];
            // Left unnormalised: its length is twice the triangle's area, which gives larger faces
            // more weight. The operand order makes it point outwards in the left-handed world.
            const Vec3 face = glm::cross(mesh->positions[c] - pa, mesh->positions[b] - pa);
            for (uint32_t i : {a, b, c}) sums[key(i)] += face;
        }
        // Normals given in the text stay as they are, though their faces count in the sums.
        for (size_t i = 0; i < needs_normal.size(); ++i)
            if (needs_normal[i])
                mesh->normals[i] = normalized_or_zero(sums[key(static_cast<uint32_t>(i))]);
    }
    mesh->compute_bounds();
    return mesh;
}

}  // namespace ld
