/*
 * Draws a sprite or a plain panel into the overlay, whole or filled part-way. draw() first notes
 * the fields it used, fits the rectangle to the sprite's proportions if asked, and then takes one
 * of three paths: a full quad, a quad cut on one side, or a fan of triangles for a radial fill.
 * The two partial paths take their texture coordinates from the position inside the full
 * rectangle, so a partial fill crops the sprite and does not squeeze it.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/Overlay.h"

namespace ld {

namespace {
constexpr float kTau = 6.28318530718f;
}

// Shrinks one side and keeps the centre: a 200 × 100 sprite in a 100 × 100 area has aspect 2 and
// is drawn 100 × 50. A missing sprite or one without a size returns the area as it is, which also
// avoids dividing by zero.
Rect Image::drawn_rect(const Rect& rect) const {
    if (!preserve_aspect || !sprite || sprite->size_px.x <= 0.0f || sprite->size_px.y <= 0.0f) return rect;
    const float aspect = sprite->size_px.x / sprite->size_px.y;
    Vec2 size = rect.size();
    if (size.x > size.y * aspect)
        size.x = size.y * aspect;
    else
        size.y = size.x / aspect;
    const Vec2 c = rect.center();
    return {c - size * 0.5f, c + size * 0.5f};
}

void Image::draw(const DrawContext& ctx, const Rect& area) {
    // Noted before the early returns, so an image that is transparent or has no area also has its
    // last fields on record. The colour kept is the one before the tint.
    drawn_ = Drawn{sprite.get(), color, fill_method, fill_amount, fill_origin, fill_clockwise, preserve_aspect, true};
    const Color c = modulate(color, ctx.tint);
    if (c.a <= 0.0f) return;
    const Rect r = drawn_rect(area);
    if (r.width() <= 0.0f || r.height() <= 0.0f) return;
    std::shared_ptr<const Texture> tex = sprite ? sprite->texture : nullptr;
    const Vec2 uv0 = sprite ? sprite->uv_min : Vec2(0.0f), uv1 = sprite ? sprite->uv_max : Vec2(1.0f);
    // Texture rows run from the top: v grows downwards on the screen.
    auto uv_at = [&](Vec2 p) {
        const Vec2 t = (p - r.min) / r.size();
        return Vec2(uv0.x + t.x * (uv1.x - uv0.x), uv1.y - t.y * (uv1.y - uv0.y));
    };
    const float f = std::clamp(fill_amount, 0.0f, 1.0f);
    // A full fill of any method is a plain quad, so the radial code below only sees sweeps of less
    // than a full turn.
    if (fill_method == FillMethod::None || f >= 1.0f) {
        ctx.overlay.add_quad(tex, r.min, r.max, uv0, uv1, c);
        return;
    }
    if (f <= 0.0f) return;
    Rect part = r;
    switch (fill_method) {
        case FillMethod::Horizontal:
            // A quarter of a rectangle from x 100 to 300 covers 100 to 150 from the left, or 250
            // to 300 with origin 1.
            if (fill_origin == 1)
                part.min.x = r.max.x - r.width() * f;
            else
                part.max.x = r.min.x + r.width() * f;
            break;
        case FillMethod::Vertical:
            if (fill_origin == 1)
                part.min.y = r.max.y - r.height() * f;
            else
                part.max.y = r.min.y + r.height() * f;
            break;
        case FillMethod::Radial: {
            // A fan from the centre through the rim points of the swept angle, with the corners
            // it passes. Angles are those of the rectangle drawn as a square, so an eighth reaches
            // a corner whatever the proportions, as a stretched circle sprite would show it.
            const Vec2 centre = r.center(), half = r.size() * 0.5f;
            // Angles run anticlockwise from the right with y up, so the entries are bottom, right,
            // top and left. The clamp keeps the index inside the table.
            const float start_angles[4] = {-kTau / 4, 0.0f, kTau / 4, kTau / 2};
            const float start = start_angles[std::clamp(fill_origin, 0, 3)];
            const float dir = fill_clockwise ? -1.0f : 1.0f;
            const float sweep = f * kTau;
            auto rim = [&](float angle) {
                const Vec2 d(std::cos(angle), std::sin(angle));
                // Dividing by the larger component pushes the point out to the edge of the unit
                // square, so 45 degrees lands on (1, 1); `half` then stretches it to the
                // rectangle.
                return centre + d / std::max(std::abs(d.x), std::abs(d.y)) * half;
            };
            std::vector<std::pair<float, Vec2>> points{{0.0f, rim(start)}};
            for (Vec2 corner : {r.min, r.max, Vec2(r.min.x, r.max.y), Vec2(r.max.x, r.min.y)}) {
                const Vec2 d = (corner - centre) / half;
                // The corner's distance along the sweep, brought into 0 to a full turn. From the
                // bottom going clockwise, the bottom-left corner comes to an eighth of a turn, so
                // it is included once the fill exceeds 0.125.
                float s = std::fmod((std::atan2(d.y, d.x) - start) * dir, kTau);
                if (s < 0.0f) s += kTau;
                // Strict on both sides: a corner exactly at either end is already there as a rim
                // point.
                if (s > 0.0f && s < sweep) points.emplace_back(s, corner);
            }
            points.emplace_back(sweep, rim(start + dir * sweep));
            // The corners were tested in a fixed order; the fan needs them in sweep order, or its
            // triangles would overlap.
            std::sort(points.begin(), points.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<OverlayVertex> tris;
            // Each neighbouring pair of points forms a triangle with the centre. A quarter from
            // the bottom has three points (start, corner, end), so two triangles and six vertices.
            tris.reserve((points.size() - 1) * 3);
            for (size_t i = 0; i + 1 < points.size(); ++i)
                for (Vec2 p : {centre, points[i].second, points[i + 1].second})
                    tris.push_back(OverlayVertex{p, uv_at(p), c});
            ctx.overlay.add_triangles(tex, tris.data(), tris.size());
            return;
        }
        // Already handled by the full quad above; listed so that the switch names every method.
        case FillMethod::None:
            break;
    }
    const Vec2 a = uv_at(part.min), b = uv_at(part.max);
    // v grows downwards, so the lower edge has the larger v. The two v values are swapped to give
    // add_quad the smaller one first, as in the full quad.
    ctx.overlay.add_quad(tex, part.min, part.max, Vec2(a.x, b.y), Vec2(b.x, a.y), c);
}

LD_COMPONENT(Image, c) {
    c.help("A sprite or, without one, a coloured panel; optionally filled part-way");
    c.field("sprite", &Image::sprite, "A sprite such as sprites/crosshair; empty: a plain panel");
    c.field("color", &Image::color, "Tint (with alpha)");
    c.field("fillMethod", &Image::fill_method, "None, Horizontal, Vertical or Radial");
    c.field("fillAmount", &Image::fill_amount, "How much is shown, 0..1");
    c.field("fillOrigin", &Image::fill_origin,
            "Where the fill starts: 0 left/bottom, 1 right/top; radial 0 bottom, 1 right, 2 top, 3 left");
    c.field("fillClockwise", &Image::fill_clockwise, "Radial fills sweep clockwise");
    c.field("preserveAspect", &Image::preserve_aspect, "Keep the sprite's proportions inside the rectangle");
    c.field("raycastTarget", &Image::raycast_target,
            "Take touches that land on it (a panel over the controls)");
    c.method("SetFillAmount", &Image::SetFillAmount);
    c.method("SetAlpha", &Image::SetAlpha);
}

}  // namespace ld
