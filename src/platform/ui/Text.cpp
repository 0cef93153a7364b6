/*
 * Lays out a string, places its glyphs in whole pixels and adds them to the overlay as textured
 * quads. draw() picks the font and pixel size, finds each line's start from the alignment, has
 * place_line() collect the glyphs, and passes that one list to draw_glyphs() for the rim and then
 * the face. measure() uses the same layout but at the unscaled font size, so its result is not in
 * screen pixels. report_change() traces the string when it differs from the last one seen.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Overlay.h"
#include "platform/ui/Interface.h"

namespace ld {

void Text::awake() {
    world().service<Interface>().watch(*this);
}

void Text::report_change() {
    if (text == traced_) return;
    // Updated whether or not tracing is on, so only changes made after it is switched on are
    // emitted.
    traced_ = text;
    if (world().trace().on()) world().trace().emit("text", {{"widget", object().path()}, {"text", text}});
}

// The result can be null when there is no default font either; measure() and draw() both check for
// that.
const Font* Text::used_font() {
    if (font) return font.get();
    return world().service<Interface>().default_font();
}

// The width must be in the same units as font_size, and it matters only when wrap is on.
Vec2 Text::measure(float width) {
    const Font* f = used_font();
    if (!f || text.empty()) return Vec2(0.0f);
    const Font::Layout l = f->layout(text, font_size, wrap ? width : 0.0f, line_spacing);
    return {l.width, l.height};
}

void Text::place_line(const Font& font, std::string_view line, Vec2 pen, int pixel_size, uint64_t frame,
                      std::vector<PlacedGlyph>& out) {
    const float size = static_cast<float>(pixel_size);
    // Above the largest raster size the glyph is taken at that limit and its quad enlarged by k.
    // If the limit were 64, size 96 would give k = 1.5. Kerning and advance use the full size, so
    // spacing does not depend on the limit.
    const int raster = std::min(pixel_size, Font::kMaxGlyphPixels);
    const float k = size / static_cast<float>(raster);
    uint32_t prev = 0;
    for (size_t i = 0; i < line.size();) {
        // This call must move i forward, as the loop has no step of its own.
        const uint32_t cp = next_codepoint(line, i);
        if (prev) pen.x += font.kerning(prev, cp, size);
        if (const Font::Glyph* g = font.glyph(cp, raster, frame))
            // Whole pixels keep small text crisp.
            out.push_back(
                PlacedGlyph{g, Vec2(std::round(pen.x + g->offset.x * k), std::round(pen.y + g->offset.y * k)),
                            g->size * k});
        // The pen moves on even when there is no glyph to draw. It stays fractional, so rounding
        // each glyph does not add up along the line.
        pen.x += font.advance(cp, size);
        prev = cp;
    }
}

void Text::draw_glyphs(const DrawContext& ctx, const Font& font, const std::vector<PlacedGlyph>& glyphs,
                       Vec2 offset, Color color) {
    const auto atlas = font.atlas();
    for (const PlacedGlyph& p : glyphs)
        ctx.overlay.add_quad(atlas, p.at + offset, p.at + offset + p.size, p.glyph->uv_min, p.glyph->uv_max,
                             color, true);
}

void Text::draw(const DrawContext& ctx, const Rect& rect) {
    // Recorded before the early returns, so a draw that puts nothing on screen still counts. The
    // font kept here is the component's own, null when the default is used.
    drawn_.text = text;
    drawn_.font = font.get();
    drawn_.font_size = font_size;
    drawn_.line_spacing = line_spacing;
    drawn_.outline_width = outline_width;
    drawn_.color = color;
    drawn_.outline_color = outline_color;
    drawn_.alignment = alignment;
    drawn_.wrap = wrap;
    drawn_.outline = outline;
    drawn_.valid = true;
    if (text.empty()) return;
    const Font* f = used_font();
    if (!f) return;
    const Color c = modulate(color, ctx.tint);
    if (c.a <= 0.0f) return;
    // Font size 20 at scale 1.5 gives 30 pixels; tiny sizes stop at 1.
    const int px = std::max(1, static_cast<int>(std::lround(font_size * ctx.scale)));
    const Font::Layout l = f->layout(text, static_cast<float>(px), wrap ? rect.width() : 0.0f, line_spacing);
    const int a = static_cast<int>(alignment);
    // The alignments run row by row from the top, three to a row: 5 gives row 1 and column 2, the
    // middle right.
    const int row = a / 3, col = a % 3;
    const float top = row == 0   ? rect.max.y
                      : row == 1 ? rect.center().y + l.height * 0.5f
                                 : rect.min.y + l.height;
    std::vector<PlacedGlyph> glyphs;
    // The byte count is an upper bound, since each code point adds at most one glyph.
    glyphs.reserve(text.size());
    for (size_t i = 0; i < l.lines.size(); ++i) {
        const Font::Line& line = l.lines[i];
        const float x = col == 0   ? rect.min.x
                        : col == 1 ? rect.center().x - line.width * 0.5f
                                   : rect.max.x - line.width;
        // Y points up, so later lines subtract more. A 40 pixel block centred in a rectangle from
        // 0 to 100 has its top at 70; with ascent 16 and line height 20 the baselines are 54 and
        // 34.
        const float baseline = std::round(top - l.ascent - l.line_height * static_cast<float>(i));
        place_line(*f, std::string_view(text).substr(line.begin, line.end - line.begin),
                   Vec2(std::round(x), baseline), px, ctx.frame, glyphs);
    }
    if (outline && outline_color.a > 0.0f) {
        const float w = std::max(1.0f, outline_width * ctx.scale);
        // 0.7071 is about 1 / sqrt(2), so the diagonal copies lie as far out as the straight ones.
        const float d = w * 0.7071f;
        // Multiplied by the text's alpha so the rim fades with it: 0.8 at half alpha becomes 0.4.
        const Color oc{outline_color.r, outline_color.g, outline_color.b, outline_color.a * c.a};
        for (Vec2 o : {Vec2(w, 0), Vec2(-w, 0), Vec2(0, w), Vec2(0, -w), Vec2(d, d), Vec2(-d, d), Vec2(d, -d),
                       Vec2(-d, -d)})
            draw_glyphs(ctx, *f, glyphs, o, oc);
    }
    // The face goes in after the rim copies so that it lies over them.
    draw_glyphs(ctx, *f, glyphs, Vec2(0.0f), c);
    // The flag is only ever raised here, so one Text cannot clear what another has set.
    if (ctx.atlas_full && f->atlas_full()) *ctx.atlas_full = true;
}

LD_COMPONENT(Text, c) {
    c.help("Text in its widget's rectangle");
    c.field("text", &Text::text, "What it says");
    c.field("font", &Text::font, "A font such as fonts/DejaVuSans-Bold; empty: the default font");
    c.field("fontSize", &Text::font_size, "Size in reference pixels");
    c.field("color", &Text::color, "Colour with alpha");
    c.field("alignment", &Text::alignment, "UpperLeft ... LowerRight, MiddleCenter by default");
    c.field("wrap", &Text::wrap, "Break lines between words to fit the width");
    c.field("lineSpacing", &Text::line_spacing, "Line distance as a multiple of the font's");
    c.field("outline", &Text::outline, "Draw a dark rim so it reads over dark scenes");
    c.field("outlineColor", &Text::outline_color, "Colour of the rim");
    c.field("outlineWidth", &Text::outline_width, "Width of the rim, reference pixels");
    c.field("raycastTarget", &Text::raycast_target, "Take touches that land on it");
    c.method("SetText", &Text::SetText);
    c.method("SetAlpha", &Text::SetAlpha);
}

}  // namespace ld
