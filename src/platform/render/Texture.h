#pragma once
// Images on the CPU side: the renderer uploads them when it draws; headless runs never do.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"

namespace ld {

// An RGBA8 image, rows from the top. Names: "textures/wood_planks", "sprites/crosshair_big".
class Texture : public AssetBase {
public:
    static constexpr const char* kAssetKind = "texture";
    static std::shared_ptr<Texture> load_asset(Assets& assets, std::string_view name,
                                               std::string& error);
    // Decodes a PNG (or any image stb reads) from memory.
    static std::shared_ptr<Texture> decode(const uint8_t* data, size_t size, std::string& error);

    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4
    bool repeat = true;           // wrap (tiled surfaces) or clamp (sprites)
    bool filter = true;           // linear with mipmaps, or nearest
    // Bumped when the pixels change, so a drawn copy is refreshed (a font atlas grows).
    uint64_t version = 1;

    Color pixel(int x, int y) const;
};

// A rectangle of a texture drawn as an interface image.
class Sprite : public AssetBase {
public:
    static constexpr const char* kAssetKind = "sprite";
    // "sprites/NAME": the whole image of that name.
    static std::shared_ptr<Sprite> load_asset(Assets& assets, std::string_view name,
                                              std::string& error);

    std::shared_ptr<const Texture> texture;
    Vec2 uv_min{0.0f, 0.0f};
    Vec2 uv_max{1.0f, 1.0f};
    Vec2 size_px{0.0f, 0.0f};  // natural size in pixels
};

}  // namespace ld
