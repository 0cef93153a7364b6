/*
 * Collects overlay triangles in one shared vertex list, with a command list that says which run of
 * vertices uses which texture. Quads are split into triangles and take the same path, so merging
 * and version counting happen in one place.
 */
#include "platform/render/Overlay.h"

namespace ld {

void OverlayLayer::add_triangles(std::shared_ptr<const Texture> texture, const OverlayVertex* v,
                                 size_t count, bool alpha_texture) {
    if (count == 0) return;
    // Raised for merged additions too, since the vertices change even when no command is added.
    ++version_;
    const uint32_t first = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + count);
    // Consecutive triangles with the same texture become one draw.
    if (!commands_.empty() && commands_.back().texture == texture &&
        commands_.back().alpha_texture == alpha_texture &&
        commands_.back().first_vertex + commands_.back().vertex_count == first) {
        // Only the newest command is extended; reaching back to an earlier one would change the
        // drawing order.
        commands_.back().vertex_count += static_cast<uint32_t>(count);
        return;
    }
    commands_.push_back(
        Command{std::move(texture), first, static_cast<uint32_t>(count), alpha_texture});
}

void OverlayLayer::add_quad(std::shared_ptr<const Texture> texture, Vec2 min, Vec2 max, Vec2 uv_min,
                            Vec2 uv_max, Color color, bool alpha_texture) {
    // Texture rows run from the top; screen y from the bottom.
    const OverlayVertex a{{min.x, min.y}, {uv_min.x, uv_max.y}, color};
    const OverlayVertex b{{max.x, min.y}, {uv_max.x, uv_max.y}, color};
    const OverlayVertex c{{max.x, max.y}, {uv_max.x, uv_min.y}, color};
    const OverlayVertex d{{min.x, max.y}, {uv_min.x, uv_min.y}, color};
    // Both triangles share the diagonal from a to c.
    const OverlayVertex tri[6] = {a, b, c, a, c, d};
    add_triangles(std::move(texture), tri, 6, alpha_texture);
}

}  // namespace ld
