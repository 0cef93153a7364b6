/*
 * Loads a TrueType font, measures and wraps UTF-8 text with it, and rasterises glyphs on demand
 * into one shared atlas texture. Bytes pass a check of the table directory before stb_truetype
 * reads them, and stay in Impl for the font's life. Measuring uses caches in font units, scaled on
 * each query, while glyph() caches per code point and pixel size. When the atlas fills, glyphs
 * already placed remain usable for that frame, and the first request of another frame empties it
 * and starts over.
 */
#include "platform/ui/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace ld {

namespace {
constexpr int kAtlasSize = 1024;
// One empty texel between neighbours keeps filtered sampling from picking up the next glyph's
// edge.
constexpr int kPadding = 1;

// Font files store numbers with the highest byte first, whatever the machine's own order.
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The rasteriser trusts the file's offsets; check that the table directory lies inside it.
bool plausible_font(const std::vector<uint8_t>& d, std::string& error) {
    // The header takes 12 bytes; the reads of the tag and the table count below rely on this.
    if (d.size() < 12) {
        error = "not a TrueType font (too short)";
        return false;
    }
    const uint32_t tag = be32(d.data());
    // Only single fonts pass. A font collection begins with "ttcf" and is refused.
    if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4f54544fu /* OTTO */) {
        error = "not a TrueType font";
        return false;
    }
    const size_t tables = be16(d.data() + 4);
    // Each directory record takes 16 bytes, so 10 tables need at least 12 + 160 = 172 bytes. This
    // has to hold before the loop reads the records.
    if (12 + tables * 16 > d.size()) {
        error = "not a TrueType font (its table directory is cut off)";
        return false;
    }
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* rec = d.data() + 12 + i * 16;
        // Held in 64 bits so the sum cannot wrap: 0xfffffff0 + 0x20 would come to 0x10 in 32 bits
        // and pass the check.
        const uint64_t offset = be32(rec + 8), length = be32(rec + 12);
        if (offset + length > d.size()) {
            error = "not a TrueType font (a table lies outside the file)";
            return false;
        }
    }
    return true;
}
}  // namespace

// `info` keeps a pointer into `bytes`, so the vector must not be changed or reallocated after
// stbtt_InitFont.
struct Font::Impl {
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info{};
    float units_per_em_scale = 1.0f;  // scale for a size of 1 pixel
    int ascent = 0, descent = 0, line_gap = 0;

    // Texts are laid out every frame: glyph indices, advances and kerning are looked up once.
    struct Metrics {
        int glyph = 0;
        int advance = 0;
    };
    // Values are in unscaled font units, so one entry serves every text size.
    std::unordered_map<uint32_t, Metrics> metrics;
    std::unordered_map<uint64_t, int> kerning;

    // The reference stays valid when the map grows, as unordered_map does not move its elements. A
    // character the font lacks gets glyph 0, the font's missing-glyph shape.
    const Metrics& metrics_of(uint32_t cp) {
        auto it = metrics.find(cp);
        if (it != metrics.end()) return it->second;
        Metrics m;
        m.glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&info, m.glyph, &m.advance, &lsb);
        return metrics.emplace(cp, m).first->second;
    }
    int kerning_of(uint32_t a, uint32_t b) {
        const int ga = metrics_of(a).glyph, gb = metrics_of(b).glyph;
        // The left glyph takes the upper 32 bits, so order matters: glyphs 5 and 7 give
        // 0x0000000500000007, and 7 and 5 another key.
        const uint64_t key =
            (static_cast<uint64_t>(static_cast<uint32_t>(ga)) << 32) | static_cast<uint32_t>(gb);
        auto it = kerning.find(key);
        if (it != kerning.end()) return it->second;
        return kerning.emplace(key, stbtt_GetGlyphKernAdvance(&info, ga, gb)).first->second;
    }

    std::shared_ptr<Texture> atlas;
    // Glyphs are held by pointer, so the addresses glyph() hands out survive rehashing, until
    // reset_atlas clears the map.
    std::unordered_map<uint64_t, std::unique_ptr<Glyph>> glyphs;  // null: a blank
    int cursor_x = 0, cursor_y = 0, row_height = 0;
    bool full = false;
    uint64_t full_frame = 0;

    float scale(float size) const { return units_per_em_scale * size; }

    // Every Glyph pointer given out before is invalid after this. The version goes up so that
    // users of the texture can tell its pixels changed; metrics and kerning do not depend on the
    // atlas and stay.
    void reset_atlas() {
        glyphs.clear();
        std::fill(atlas->pixels.begin(), atlas->pixels.end(), uint8_t{0});
        cursor_x = cursor_y = row_height = 0;
        full = false;
        ++atlas->version;
    }

    // A free w × h place in the atlas, or false when it is full.
    bool place(int w, int h, int& x, int& y) {
        // Glyphs are set in rows from left to right. At cursor_x 1000 a glyph 30 wide needs 1031
        // of 1024 texels, so it opens a new row below the tallest glyph of the current one.
        if (cursor_x + w + kPadding > kAtlasSize) {
            cursor_x = 0;
            cursor_y += row_height + kPadding;
            row_height = 0;
        }
        // The second test catches a glyph too wide even for an empty row.
        if (cursor_y + h + kPadding > kAtlasSize || w + kPadding > kAtlasSize) return false;
        x = cursor_x + kPadding;
        y = cursor_y + kPadding;
        cursor_x += w + kPadding;
        row_height = std::max(row_height, h);
        return true;
    }
};

// The constructor and destructor are defined here because unique_ptr needs the complete Impl to
// destroy it.
Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::from_bytes(std::vector<uint8_t> bytes, std::string& error) {
    if (!plausible_font(bytes, error)) return nullptr;
    auto font = std::make_shared<Font>();
    Impl& m = *font->impl_;
    // Moved into place before stbtt_InitFont, which keeps the address it is given.
    m.bytes = std::move(bytes);
    const int offset = stbtt_GetFontOffsetForIndex(m.bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&m.info, m.bytes.data(), offset)) {
        error = "not a TrueType font (its tables cannot be read)";
        return nullptr;
    }
    // The scale for one pixel per em: with 2048 units per em it is 1/2048, so an advance of 1024
    // units at size 16 comes to 8 pixels.
    m.units_per_em_scale = stbtt_ScaleForMappingEmToPixels(&m.info, 1.0f);
    stbtt_GetFontVMetrics(&m.info, &m.ascent, &m.descent, &m.line_gap);
    m.atlas = std::make_shared<Texture>();
    m.atlas->width = m.atlas->height = kAtlasSize;
    m.atlas->pixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
    m.atlas->repeat = false;
    return font;
}

std::shared_ptr<Font> Font::load_asset(Assets& assets, std::string_view name, std::string& error) {
    namespace fs = std::filesystem;
    // The assets come first; the system folder is tried only when they have nothing and the name
    // starts with "fonts/". "fonts/DejaVuSans" then becomes DejaVuSans.ttf in that folder.
    std::optional<std::string> path = assets.resolve(name, {".ttf", ""});
    const std::string_view prefix = "fonts/";
    std::string system;
    if (name.substr(0, prefix.size()) == prefix) {
        system = std::string(kSystemFolder) + std::string(name.substr(prefix.size())) + ".ttf";
        // With an error code, is_regular_file reports a failure as false and does not throw.
        std::error_code ec;
        if (!path && fs::is_regular_file(system, ec)) path = system;
    }
    if (!path) {
        error = "no font \"" + std::string(name) + "\": looked in " + assets.content_dir() + "/" +
                std::string(name) + ".ttf" + (system.empty() ? std::string() : " and " + system) +
                " (the DejaVu fonts come with the package fonts-dejavu-core)";
        return nullptr;
    }
    // A file that cannot be opened yields no bytes, which from_bytes refuses as too short; the
    // path is then put before the message.
    std::ifstream in(*path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto font = from_bytes(std::move(bytes), error);
    if (!font) error = *path + ": " + error;
    return font;
}

float Font::ascent(float size) const {
    return static_cast<float>(impl_->ascent) * impl_->scale(size);
}
float Font::descent(float size) const {
    return static_cast<float>(impl_->descent) * impl_->scale(size);
}
float Font::line_height(float size) const {
    // The descent is negative, so subtracting it adds the part below the baseline.
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->line_gap) * impl_->scale(size);
}

float Font::advance(uint32_t codepoint, float size) const {
    return static_cast<float>(impl_->metrics_of(codepoint).advance) * impl_->scale(size);
}

float Font::kerning(uint32_t left, uint32_t right, float size) const {
    return static_cast<float>(impl_->kerning_of(left, right)) * impl_->scale(size);
}

float Font::width(std::string_view s, float size) const {
    float w = 0.0f;
    uint32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
        const uint32_t cp = next_codepoint(s, i);
        // `prev` is 0 at the start of the text, where there is no left neighbour to kern with.
        if (prev) w += kerning(prev, cp, size);
        w += advance(cp, size);
        prev = cp;
    }
    return w;
}

// Lines are byte ranges into `s`, which the caller needs to keep to read them. An empty text gives
// one empty line, and "a\n" gives two.
Font::Layout Font::layout(std::string_view s, float size, float wrap_width, float line_spacing) const {
    Layout out;
    out.ascent = ascent(size);
    out.line_height = line_height(size) * line_spacing;
    auto add = [&](size_t b, size_t e) {
        // Spaces at the end of a wrapped line take no room.
        while (e > b && s[e - 1] == ' ') --e;
        const float w = width(s.substr(b, e - b), size);
        out.lines.push_back(Line{b, e, w});
        out.width = std::max(out.width, w);
    };
    size_t para = 0;
    while (true) {
        const size_t nl = s.find('\n', para);
        const size_t para_end = nl == std::string_view::npos ? s.size() : nl;
        if (wrap_width <= 0.0f) {
            add(para, para_end);
        } else {
            // Greedy: a line ends at its last space once the next letter would not fit; spaces
            // hang past the edge, and a word wider than the width keeps a line of its own.
            size_t line = para, space = std::string_view::npos;
            float line_width = 0.0f;
            uint32_t prev = 0;
            for (size_t i = para; i < para_end;) {
                const size_t at = i;
                const uint32_t cp = next_codepoint(s, i);
                if (cp == ' ') space = at;
                const float w = (prev ? kerning(prev, cp, size) : 0.0f) + advance(cp, size);
                // Only a non-space can force a break, and only if a space lies after the line's
                // start. With letters and spaces 10 wide and a limit of 40, the last letter of "aa
                // bb" would reach 50, so "aa" is closed at byte 2 and the next line starts at byte
                // 3.
                if (cp != ' ' && line_width + w > wrap_width && space != std::string_view::npos &&
                    space > line) {
                    add(line, space);
                    line = space;
                    while (line < para_end && s[line] == ' ') ++line;
                    space = std::string_view::npos;
                    // `i` is already past the current letter, so this measures the carried-over
                    // word including it; `w` must not be added again.
                    line_width = width(s.substr(line, i - line), size);
                } else {
                    line_width += w;
                }
                prev = cp;
            }
            add(line, para_end);
        }
        if (nl == std::string_view::npos) break;
        para = nl + 1;
    }
    const size_t n = out.lines.size();
    // Line spacing counts only between baselines: with ascent 12, descent -3, line height 18 and
    // three lines the height is 2 × 18 + 15 = 51.
    out.height = n == 0 ? 0.0f : out.line_height * static_cast<float>(n - 1) + (out.ascent - descent(size));
    return out;
}

bool Font::atlas_full() const {
    return impl_->full;
}

const Font::Glyph* Font::glyph(uint32_t codepoint, int pixel_size, uint64_t frame) const {
    Impl& m = *impl_;
    // The reset waits for another frame, because quads already issued in this one refer to places
    // in the atlas.
    if (m.full && frame != m.full_frame) m.reset_atlas();
    // Clamped before the key is made, so sizes 300 and 400 share the entry rasterised at 256.
    pixel_size = std::clamp(pixel_size, 1, kMaxGlyphPixels);
    const uint64_t key = (static_cast<uint64_t>(pixel_size) << 32) | codepoint;
    if (auto it = m.glyphs.find(key); it != m.glyphs.end()) return it->second.get();
    if (m.full) return nullptr;

    const float scale = m.scale(static_cast<float>(pixel_size));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&m.info, static_cast<int>(codepoint), scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) {
        // Blanks such as the space are remembered as null, so their box is not computed again.
        m.glyphs.emplace(key, nullptr);
        return nullptr;
    }
    int ax = 0, ay = 0;
    if (!m.place(w, h, ax, ay)) {
        // The glyph is left out of the map, so a request in a later frame tries it again. Until
        // then new glyphs get null, while cached ones are still found above.
        m.full = true;
        m.full_frame = frame;
        return nullptr;
    }
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * static_cast<size_t>(h));
    stbtt_MakeCodepointBitmap(&m.info, coverage.data(), w, h, w, scale, scale, static_cast<int>(codepoint));
    std::vector<uint8_t>& px = m.atlas->pixels;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const uint8_t c =
                coverage[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
            const size_t i = (static_cast<size_t>(ay + row) * kAtlasSize + static_cast<size_t>(ax + col)) * 4;
            // Coverage goes into all four channels, which is white with its alpha already
            // multiplied in.
            px[i] = px[i + 1] = px[i + 2] = px[i + 3] = c;
        }
    ++m.atlas->version;
    auto g = std::make_unique<Glyph>();
    const float inv = 1.0f / static_cast<float>(kAtlasSize);
    g->uv_min = Vec2(static_cast<float>(ax), static_cast<float>(ay)) * inv;
    g->uv_max = Vec2(static_cast<float>(ax + w), static_cast<float>(ay + h)) * inv;
    // The rasteriser's boxes grow downwards from the baseline; ours grow upwards.
    g->offset = Vec2(static_cast<float>(x0), static_cast<float>(-y1));
    g->size = Vec2(static_cast<float>(w), static_cast<float>(h));
    return m.glyphs.emplace(key, std::move(g)).first->second.get();
}

std::shared_ptr<const Texture> Font::atlas() const {
    return impl_->atlas;
}

// `i` must be below s.size(). It moves on by at least one byte whatever the input, so loops over a
// text end.
uint32_t next_codepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = byte(i++);
    if (c < 0x80) return c;
    int extra = 0;
    uint32_t cp = 0;
    if ((c & 0xe0) == 0xc0) {
        extra = 1;
        cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
        extra = 2;
        cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        // A stray continuation byte, or a byte from 0xf8 up, is used up alone.
        return 0xfffd;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed: 0xC3 followed by "A" reads as U+FFFD
        // and then "A".
        if (i >= s.size() || (byte(i) & 0xc0) != 0x80) return 0xfffd;
        // Each continuation byte adds six bits: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9, "é".
        cp = (cp << 6) | (byte(i++) & 0x3f);
    }
    return cp;
}

}  // namespace ld
