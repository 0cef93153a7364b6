#pragma once
#include <string>

#include "platform/render/Texture.h"

namespace ld {

// Saves an RGBA image (rows from the top) as a PNG file; on failure says why in `error`.
bool write_png(const Texture& image, const std::string& path, std::string& error);

}  // namespace ld
