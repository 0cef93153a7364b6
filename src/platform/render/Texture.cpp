#include "platform/render/Texture.h"

#include <fstream>
#include <iterator>

#include <stb/stb_image.h>

namespace ld {

std::shared_ptr<Texture> Texture::decode(const uint8_t* data, size_t size, std::string& error) {
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!px) {
        error = std::string("not an image: ") + stbi_failure_reason();
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(px);
    return t;
}

std::shared_ptr<Texture> Texture::load_asset(Assets& assets, std::string_view name,
                                             std::string& error) {
    auto path = assets.resolve(name, {".png", ".jpg", ".tga", ""});
    if (!path) {
        error = "no image \"" + std::string(name) + "\" (looked for " + std::string(name) + ".png)";
        return nullptr;
    }
    std::ifstream in(*path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto t = decode(bytes.data(), bytes.size(), error);
    if (!t) error = *path + ": " + error;
    return t;
}

Color Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color{0, 0, 0, 0};
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return Color{pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f,
                 pixels[i + 3] / 255.0f};
}

std::shared_ptr<Sprite> Sprite::load_asset(Assets& assets, std::string_view name,
                                           std::string& error) {
    auto tex = assets.load<Texture>(name, &error);
    if (!tex) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = tex;
    s->size_px = Vec2(static_cast<float>(tex->width), static_cast<float>(tex->height));
    return s;
}

}  // namespace ld
