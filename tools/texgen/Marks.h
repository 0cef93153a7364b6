#pragma once
// Shapes made of many parts: blood splatters, drips running down from an edge, stroked digits.

#include <cstdint>
#include <string_view>

#include "Shapes.h"

namespace ld::tex {

// A splat of liquid around `c` of about radius `r`: a ragged blob, lobes, flung drops.
Distance splatter(Vec c, double r, int drops, std::uint64_t seed, Bounds& bounds);

// `count` drips hanging from the line y = top, spread over `spread` either side of `x`.
Distance drips(double x, double top, double spread, double width, double length, int count,
               std::uint64_t seed, Bounds& bounds);

// Digits as strokes, centred on `c`, `height` tall; the stroke width is the caller's.
Distance digits(std::string_view text, Vec c, double height, Bounds& bounds);
bool is_digits(std::string_view text);

}  // namespace ld::tex
