#pragma once
// Surface textures from a `.tex` recipe: a pattern, a size, a seed and the pattern's settings.

#include <string>

#include "Image.h"

namespace ld::tex {

// Paints the recipe at `path`; throws recipe::Error naming the file, line and setting.
Image paint_texture(const std::string& path);

}  // namespace ld::tex
