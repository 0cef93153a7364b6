/*
 * Turns short text into coloured triangles, six vertices for each lit cell. add_digit_text looks
 * up a character's 15-bit pattern in glyph and walks its cells. digit_text_width relies on the
 * same step of four cells a character, so the two must change together.
 */
#include "platform/render/DigitFont.h"

#include <cstdint>

namespace ld {

namespace {

// Rows from the top, 3 bits a row (bit 2 the left cell).
uint16_t glyph(char c) {
    // Packs five rows into 15 bits, the top row highest. '1' is 010, 110, 010, 010, 111 from the
    // top down.
    auto g = [](int a, int b, int c2, int d, int e) {
        return static_cast<uint16_t>(a << 12 | b << 9 | c2 << 6 | d << 3 | e);
    };
    switch (c) {
        case '0':
            return g(7, 5, 5, 5, 7);
        case '1':
            return g(2, 6, 2, 2, 7);
        case '2':
            return g(7, 1, 7, 4, 7);
        case '3':
            return g(7, 1, 7, 1, 7);
        case '4':
            return g(5, 5, 7, 1, 1);
        case '5':
            return g(7, 4, 7, 1, 7);
        case '6':
            return g(7, 4, 7, 5, 7);
        case '7':
            return g(7, 1, 1, 2, 2);
        case '8':
            return g(7, 5, 7, 5, 7);
        case '9':
            return g(7, 5, 7, 1, 7);
        case '.':
            return g(0, 0, 0, 0, 2);
        case ':':
            return g(0, 2, 0, 2, 0);
        case '-':
            return g(0, 0, 7, 0, 0);
        case 'a':
            return g(0, 6, 3, 5, 7);
        case 'e':
            return g(0, 3, 5, 6, 3);
        case 'f':
            return g(3, 4, 6, 4, 4);
        case 'm':
            return g(0, 6, 7, 5, 5);
        case 'n':
            return g(0, 6, 5, 5, 5);
        case 'p':
            return g(0, 7, 5, 7, 4);
        case 's':
            return g(0, 7, 6, 3, 7);
        case 'x':
            return g(0, 5, 2, 2, 5);
        default:
            return 0;
    }
}

}  // namespace

float digit_text_width(std::string_view text, float cell) {
    // Three cells and a gap for each character, less the gap after the last: two characters span 7
    // cells.
    return text.empty() ? 0.0f : (static_cast<float>(text.size()) * 4.0f - 1.0f) * cell;
}

void add_digit_text(std::vector<OverlayVertex>& out, std::string_view text, Vec2 top_left,
                    float cell, Color color) {
    float x0 = top_left.x;
    for (char ch : text) {
        const uint16_t bits = glyph(ch);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) {
                // The top left cell is bit 14 and the bottom right one bit 0.
                if (!((bits >> ((4 - row) * 3 + (2 - col))) & 1u)) continue;
                // With y up, the bottom of row 0 lies one cell below the top edge, and min is the
                // cell's lower left corner.
                const Vec2 min(x0 + static_cast<float>(col) * cell,
                               top_left.y - static_cast<float>(row + 1) * cell);
                const Vec2 max = min + Vec2(cell);
                const OverlayVertex a{min, {0, 0}, color}, b{{max.x, min.y}, {0, 0}, color},
                    c{max, {0, 0}, color}, d{{min.x, max.y}, {0, 0}, color};
                out.insert(out.end(), {a, b, c, a, c, d});
            }
        // Characters without a pattern still advance, so they show as a space.
        x0 += 4.0f * cell;
    }
}

}  // namespace ld
