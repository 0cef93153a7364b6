/*
 * Turns a mesh name into geometry, either generated or parsed from an OBJ file, and measures the
 * box around a mesh's vertices. A name under "primitives/" is settled by the generator alone and
 * does not fall back to a file.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/render/ObjFile.h"
#include "platform/render/Primitives.h"

namespace ld {

void Mesh::compute_bounds() {
    // front() below needs a vertex, so an empty mesh gets a zero-size box at the origin.
    if (positions.empty()) {
        bounds_min = bounds_max = Vec3(0.0f);
        return;
    }
    // Starting from a real vertex keeps the origin out of the box of a mesh that lies away from
    // it.
    bounds_min = bounds_max = positions.front();
    for (const Vec3& p : positions) {
        bounds_min = glm::min(bounds_min, p);
        bounds_max = glm::max(bounds_max, p);
    }
}

std::shared_ptr<Mesh> Mesh::load_asset(Assets& assets, std::string_view name, std::string& error) {
    constexpr std::string_view prefix = "primitives/";
    if (name.substr(0, prefix.size()) == prefix) {
        if (auto m = make_primitive(name.substr(prefix.size()))) return m;
        error =
            "no primitive \"" + std::string(name.substr(prefix.size())) +
            "\" (box, plane, quad, cylinder, sphere, capsule, cone, torus, wedge, stairs, stairsN)";
        return nullptr;
    }
    auto path = assets.resolve(name, {".obj", ""});
    if (!path) {
        error = "no mesh \"" + std::string(name) + "\" (looked for " + std::string(name) + ".obj)";
        return nullptr;
    }
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto m = parse_obj(text.str(), error);
    if (!m) error = *path + ": " + error;
    return m;
}

}  // namespace ld
