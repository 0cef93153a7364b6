#pragma once
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Registry.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace ld {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A line or a few lines of text in its widget's rectangle: prompts, the info line, the banner, the
// key counter. An outline keeps it readable over a dark house. Changes of the text are traced as
// "text" events when they happen (whoever made them).
class Text : public Graphic {
public:
    std::string text;
    Asset<Font> font;         // none: the interface's default font
    float font_size = 24.0f;  // reference pixels
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;
    float line_spacing = 1.0f;
    bool outline = false;
    Color outline_color{0.0f, 0.0f, 0.0f, 0.85f};
    float outline_width = 1.5f;  // reference pixels

    void set_text(std::string t) { text = std::move(t); }
    void SetText(std::string t) { set_text(std::move(t)); }

    // The font it draws with, or none when neither its own nor the default font can be loaded.
    const Font* used_font();
    // The size the text takes in reference pixels, wrapped to `width` when wrapping is on.
    Vec2 measure(float width);

    void draw(const DrawContext& context, const Rect& rect) override;
    bool changed_since_drawn() const override {
        const Drawn& d = drawn_;
        return !d.valid || d.font_size != font_size || !(d.color == color) || d.font != font.get() ||
               d.line_spacing != line_spacing || d.outline_width != outline_width ||
               !(d.outline_color == outline_color) || d.alignment != alignment || d.wrap != wrap ||
               d.outline != outline || d.text != text;
    }
    // Glyphs of one line in `font` at `pixel_size`, the baseline starting at `pen`, placed once
    // and drawn as often as outline passes need (key labels use them too).
    struct PlacedGlyph {
        const Font::Glyph* glyph;
        Vec2 at;
        Vec2 size;
    };
    static void place_line(const Font& font, std::string_view line, Vec2 pen, int pixel_size, uint64_t frame,
                           std::vector<PlacedGlyph>& out);
    static void draw_glyphs(const DrawContext& context, const Font& font,
                            const std::vector<PlacedGlyph>& glyphs, Vec2 offset, Color color);

    void awake() override;
    // Engine side: traces the text once it differs from what was traced last.
    void report_change();

private:
    friend class Interface;
    std::string traced_;
    bool watched_ = false;
    // Its fields as they were drawn last.
    struct Drawn {
        std::string text;
        const Font* font = nullptr;
        float font_size = 0.0f, line_spacing = 0.0f, outline_width = 0.0f;
        Color color, outline_color;
        TextAlignment alignment = TextAlignment::MiddleCenter;
        bool wrap = false, outline = false, valid = false;
    };
    Drawn drawn_;
};

}  // namespace ld

LD_ENUM_NAMES(ld::TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
