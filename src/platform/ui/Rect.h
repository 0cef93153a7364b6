#pragma once
#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"

namespace ld {

// An axis-aligned rectangle in screen pixels, origin at the bottom left.
struct Rect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool inside(const Rect& outer, float slack = 0.01f) const {
        return min.x >= outer.min.x - slack && min.y >= outer.min.y - slack && max.x <= outer.max.x + slack &&
               max.y <= outer.max.y + slack;
    }
    // Grown about its centre to at least `least` in each direction.
    Rect grown_to(Vec2 least) const {
        const Vec2 s = glm::max(size(), least);
        const Vec2 c = center();
        return {c - s * 0.5f, c + s * 0.5f};
    }
    // The gap between two rectangles: 0 when they touch or overlap.
    static float gap(const Rect& a, const Rect& b) {
        const float dx = std::max({0.0f, b.min.x - a.max.x, a.min.x - b.max.x});
        const float dy = std::max({0.0f, b.min.y - a.max.y, a.min.y - b.max.y});
        return std::sqrt(dx * dx + dy * dy);
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ld
