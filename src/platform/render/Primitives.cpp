#include "platform/render/Primitives.h"

namespace ld {

std::shared_ptr<Mesh> make_box() {
    auto m = std::make_shared<Mesh>();
    // Six faces, each with its own normal; counter-clockwise seen from outside.
    const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& normal : n) {
        const Vec3 a = std::abs(normal.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 u = glm::cross(a, normal);
        const Vec3 v = glm::cross(normal, u);
        const uint32_t base = static_cast<uint32_t>(m->positions.size());
        const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Vec2& c : corners) {
            m->positions.push_back(0.5f * (normal + c.x * u + c.y * v));
            m->normals.push_back(normal);
            m->uvs.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
    }
    m->compute_bounds();
    return m;
}

std::shared_ptr<Mesh> make_primitive(std::string_view name) {
    if (name == "box") return make_box();
    return nullptr;
}

}  // namespace ld
