#pragma once
// The overlay layer: 2D triangles in screen pixels drawn over the 3D view, after the blur, in the
// order they were added. The interface writes it each frame; the renderer draws it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Service.h"
#include "platform/render/Texture.h"

namespace ld {

struct OverlayVertex {
    Vec2 position;  // pixels, origin at the bottom left of the screen
    Vec2 uv;
    Color color;
};

class OverlayLayer : public Service {
public:
    using Service::Service;

    struct Command {
        std::shared_ptr<const Texture> texture;  // none: plain colour
        uint32_t first_vertex = 0;
        uint32_t vertex_count = 0;   // a triangle list
        bool alpha_texture = false;  // the texture's red channel is coverage (text)
    };

    void clear() {
        vertices_.clear();
        commands_.clear();
        ++version_;
    }
    // Triangles (3 vertices each) with one texture.
    void add_triangles(std::shared_ptr<const Texture> texture, const OverlayVertex* v, size_t count,
                       bool alpha_texture = false);
    // An axis-aligned rectangle.
    void add_quad(std::shared_ptr<const Texture> texture, Vec2 min, Vec2 max, Vec2 uv_min,
                  Vec2 uv_max, Color color, bool alpha_texture = false);

    const std::vector<OverlayVertex>& vertices() const { return vertices_; }
    const std::vector<Command>& commands() const { return commands_; }
    // Counts changes: a writer that left it alone knows whether anyone else touched it.
    uint64_t version() const noexcept { return version_; }

private:
    uint64_t version_ = 0;
    std::vector<OverlayVertex> vertices_;
    std::vector<Command> commands_;
};

}  // namespace ld
