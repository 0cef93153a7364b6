#pragma once
// Interface sprites drawn from a `.sprite` recipe: a canvas size, then shapes painted in order.
// Coordinates are in units of a hundredth of the canvas's width, whatever its size in pixels.

#include <string>

#include "Image.h"

namespace ld::tex {

// Draws the recipe at `path`; throws recipe::Error naming the file and line of a bad directive
// (an included fragment's own file and line when the fault is there).
Image draw_sprite(const std::string& path);

}  // namespace ld::tex
