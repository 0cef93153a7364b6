#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace ld {

// A TrueType font for interface texts, with a glyph atlas that fills as texts need glyphs.
// Names: "fonts/DejaVuSans", "fonts/DejaVuSans-Bold": looked up as content/fonts/NAME.ttf, then
// in the generated assets, then among the system's DejaVu fonts (package fonts-dejavu-core).
// Sizes are the height of the em square in pixels.
class Font : public AssetBase {
public:
    static constexpr const char* kAssetKind = "font";
    static constexpr const char* kDefault = "fonts/DejaVuSans";
    static constexpr const char* kSystemFolder = "/usr/share/fonts/truetype/dejavu/";

    static std::shared_ptr<Font> load_asset(Assets& assets, std::string_view name, std::string& error);
    static std::shared_ptr<Font> from_bytes(std::vector<uint8_t> bytes, std::string& error);
    Font();
    ~Font() override;

    float ascent(float size) const;
    float descent(float size) const;  // below the baseline: negative
    float line_height(float size) const;
    float advance(uint32_t codepoint, float size) const;
    float kerning(uint32_t left, uint32_t right, float size) const;
    // The width of one line of text.
    float width(std::string_view utf8, float size) const;

    // Lines of a text: broken at '\n' and, when `wrap_width` > 0, between words so that no line
    // is wider (a single word wider than that keeps its own line).
    struct Line {
        size_t begin = 0, end = 0;  // bytes of the text
        float width = 0.0f;
    };
    struct Layout {
        std::vector<Line> lines;
        float width = 0.0f;        // of the widest line
        float height = 0.0f;       // of all lines
        float line_height = 0.0f;  // baseline to baseline
        float ascent = 0.0f;
    };
    Layout layout(std::string_view utf8, float size, float wrap_width, float line_spacing = 1.0f) const;

    // A glyph rasterised at a whole pixel size: where it lies in the atlas and where it goes
    // relative to the pen on the baseline (y up). None for blanks, and for glyphs that do not fit
    // this frame (the atlas starts over in the next one).
    struct Glyph {
        Vec2 uv_min{0.0f}, uv_max{0.0f};
        Vec2 offset{0.0f};
        Vec2 size{0.0f};
    };
    const Glyph* glyph(uint32_t codepoint, int pixel_size, uint64_t frame) const;
    // A glyph found no room this frame: the atlas starts over in the next.
    bool atlas_full() const;
    // Glyphs are rasterised at most this large; bigger texts draw them scaled up.
    static constexpr int kMaxGlyphPixels = 256;
    std::shared_ptr<const Texture> atlas() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The code point starting at byte `i`, moving `i` past it; malformed bytes read as U+FFFD.
uint32_t next_codepoint(std::string_view utf8, size_t& i);

}  // namespace ld
