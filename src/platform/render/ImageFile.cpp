/*
 * Checks that a pixel buffer matches its stated size before stb encodes it as PNG, and turns
 * either failure into a message.
 */
#include "platform/render/ImageFile.h"

#include <stb/stb_image_write.h>

namespace ld {

bool write_png(const Texture& image, const std::string& path, std::string& error) {
    const size_t expected =
        static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected) {
        error = "the image is empty";
        return false;
    }
    // The last argument is the row stride in bytes, so a 100-pixel row steps 400.
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                        image.width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace ld
