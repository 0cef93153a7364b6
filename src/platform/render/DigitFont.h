#pragma once
// A tiny built-in pixel font for development readouts (frame time), drawn as plain quads, so it
// needs no font file and no texture.
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Overlay.h"

namespace ld {

// Glyphs are 3 x 5 cells: digits, '.', ':', '-', ' ', and the letters "aefmnpsx". Others are
// blank.
// Appends triangles for `text` with its top left at `top_left` (pixels, y up), `cell` pixels a
// cell.
void add_digit_text(std::vector<OverlayVertex>& out, std::string_view text, Vec2 top_left,
                    float cell, Color color);
// Width in pixels of `text` at `cell` pixels a cell (a cell of space between glyphs).
float digit_text_width(std::string_view text, float cell);

}  // namespace ld
