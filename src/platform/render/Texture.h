#pragma once
// Images on the CPU side: the renderer uploads them when it draws; headless runs never do.
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"

namespace ld {

// An RGBA8 image, rows from the top. Names: "textures/wood_planks", "sprites/crosshair_big".
//
// An image loaded from a file knows its size at once; its pixels are decoded off the main thread
// as it loads while a window draws (decode_ahead), or when first needed otherwise, since headless
// runs never need them. Whoever reads `pixels` of a loaded image calls ready() first. Once the
// renderer has an image on the GPU its pixels go, and are read from the file again if asked for.
class Texture : public AssetBase {
public:
    static constexpr const char* kAssetKind = "texture";
    static std::shared_ptr<Texture> load_asset(Assets& assets, std::string_view name,
                                               std::string& error);
    // Decodes a PNG (or any image stb reads) from memory.
    static std::shared_ptr<Texture> decode(const uint8_t* data, size_t size, std::string& error);
    // Images loaded from now on are decoded as they load, off the main thread (a renderer asks).
    static void decode_ahead(bool on);

    int width = 0;
    int height = 0;
    mutable std::vector<uint8_t> pixels;  // width * height * 4; see ready()
    bool repeat = true;                   // wrap (tiled surfaces) or clamp (sprites)
    bool filter = true;                   // linear with mipmaps, or nearest
    // Bumped when the pixels change, so a drawn copy is refreshed (a font atlas grows).
    uint64_t version = 1;

    // The pixels are there: waits for a decode under way, or decodes now. A file that cannot be
    // decoded is reported once (its path and why) and leaves no pixels.
    void ready() const;
    // Levels 1, 2, ... of the mipmap chain, each half the one before down to 1 x 1: made with
    // the decode for images from files, or now from the pixels.
    const std::vector<std::vector<uint8_t>>& mips() const;
    // The renderer has it: the pixels of an image from a file go (read again if asked for).
    void release_pixels() const;

    Color pixel(int x, int y) const;

private:
    struct Source;
    void decode_from_source() const;
    mutable std::shared_ptr<Source> source_;  // the file, while its pixels are not in memory
    mutable std::vector<std::vector<uint8_t>> mips_;
    mutable uint64_t mips_version_ = 0;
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
