/*
 * Loads images as RGBA8 and makes their mipmap chains. Loading an asset reads the file and takes
 * only the size from its header; the pixels come from decode_from_source, run either as a job or
 * by the first call of ready(). Both paths share the Source record, which carries the file's
 * bytes, the pending decode and its error. Once pixels are released, the next ready() reads the
 * file again, while images decoded from memory have no Source and keep theirs.
 */
#include "platform/render/Texture.h"

#include <atomic>
#include <fstream>
#include <iterator>

#include <stb/stb_image.h>

#include "platform/core/Jobs.h"
#include "platform/core/Log.h"

namespace ld {

namespace {

// Read once per load, so turning it on does not start decodes for textures already loaded; those
// wait for ready().
std::atomic<bool> g_decode_ahead{false};

// The next mipmap level: each texel the mean of the 2 x 2 it covers (1 x 2 or 2 x 1 at an odd
// edge), as GL makes them.
std::vector<uint8_t> half_of(const std::vector<uint8_t>& src, int w, int h, int& nw, int& nh) {
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<uint8_t> out(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
    for (int y = 0; y < nh; ++y) {
        // The clamp matters when a side is already 1: for h = 1 both rows are row 0, so each texel
        // counts twice and the mean still divides by 4.
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < nw; ++x) {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) {
                    return static_cast<unsigned>(
                        src[(static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) * 4 +
                            static_cast<size_t>(c)]);
                };
                const unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 rounds to nearest: a sum of 10 gives 3, not 2, and the largest sum,
                // 1020, still gives 255.
                out[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

// Level 0 is not in the result: a 4 x 2 image yields 2 x 1 and 1 x 1, and a 1 x 1 image yields an
// empty list. The pixels must hold w * h * 4 bytes, as nothing here checks.
std::vector<std::vector<uint8_t>> chain_of(const std::vector<uint8_t>& pixels, int w, int h) {
    std::vector<std::vector<uint8_t>> levels;
    const std::vector<uint8_t>* last = &pixels;
    while (w > 1 || h > 1) {
        int nw = 0, nh = 0;
        levels.push_back(half_of(*last, w, h, nw, nh));
        // The push may move the stored levels, so the pointer is taken afresh; half_of has
        // finished with the old one by then.
        last = &levels.back();
        w = nw;
        h = nh;
    }
    return levels;
}

bool read_file(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

}  // namespace

// The file an image came from, and its decode while one is under way.
struct Texture::Source {
    std::string path;
    std::vector<uint8_t> bytes;  // kept only until the decode
    // Valid from the start of the job until ready() has waited for it.
    std::shared_future<void> decoding;
    std::string error;  // set by the decode; reported on the main thread
    bool reported = false;
};

void Texture::decode_ahead(bool on) {
    g_decode_ahead = on;
}

// The result has no source_, so ready() returns at once and release_pixels() leaves it alone. Its
// mipmaps are made by the first call of mips().
std::shared_ptr<Texture> Texture::decode(const uint8_t* data, size_t size, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file has; n receives the file's own
    // count and is not used.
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
    auto source = std::make_shared<Source>();
    source->path = *path;
    if (!read_file(*path, source->bytes)) {
        error = *path + ": cannot be read";
        return nullptr;
    }
    // The size now, from the header; the pixels when they are wanted.
    int w = 0, h = 0, n = 0;
    // A good header does not prove the rest decodes, so a damaged file can pass here and be
    // reported later by ready().
    if (!stbi_info_from_memory(source->bytes.data(), static_cast<int>(source->bytes.size()), &w, &h, &n)) {
        error = *path + ": not an image: " + stbi_failure_reason();
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    // The size and source_ must be set before the job starts, because decode_from_source reads
    // them.
    t->source_ = source;
    if (g_decode_ahead) {
        // The job holds the texture until it is done; the main thread waits in ready() and
        // touches neither its pixels nor its mipmaps before.
        source->decoding = jobs::run([t] { t->decode_from_source(); });
    }
    return t;
}

// Runs on a job's thread or the caller's, so it leaves failures in the error field and does not
// log.
void Texture::decode_from_source() const {
    Source& s = *source_;
    // The first decode finds the bytes load_asset read; a later one finds them emptied and goes
    // back to the file.
    if (s.bytes.empty() && !read_file(s.path, s.bytes)) {
        s.error = "cannot be read";
        return;
    }
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load_from_memory(s.bytes.data(), static_cast<int>(s.bytes.size()), &w, &h, &n, 4);
    s.bytes.clear();
    s.bytes.shrink_to_fit();
    // The size was given out at load, and a Sprite may have copied it, so a file that now has
    // another size is refused.
    if (!px || w != width || h != height) {
        s.error = px ? "its size changed" : std::string("not an image: ") + stbi_failure_reason();
        if (px) stbi_image_free(px);
        return;
    }
    pixels.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(px);
    // Made here, off the main thread, whether or not it is drawn filtered (a flag the main thread
    // may still set).
    mips_ = chain_of(pixels, w, h);
    // Matches the version a texture starts with, so mips() accepts this chain; after a bump it
    // builds a new one.
    mips_version_ = 1;
}

// An error stays set, so a file that failed is neither decoded nor reported again.
void Texture::ready() const {
    if (!source_) return;
    Source& s = *source_;
    if (s.decoding.valid()) {
        s.decoding.wait();
        // With the future dropped, a call after release_pixels() reaches the branch below and
        // decodes again.
        s.decoding = {};
    } else if (pixels.empty() && s.error.empty()) {
        decode_from_source();
    }
    if (!s.error.empty() && !s.reported) {
        s.reported = true;
        log_warn_once("texture-decode:" + s.path, s.path, ": ", s.error, "; drawn plain");
    }
}

const std::vector<std::vector<uint8_t>>& Texture::mips() const {
    ready();
    // An empty chain is right for a 1 x 1 image, so it counts as missing only for larger ones.
    if (mips_version_ != version || (mips_.empty() && (width > 1 || height > 1))) {
        // chain_of indexes by width and height, so the empty pixels of a failed decode must not
        // reach it.
        mips_ = pixels.empty() ? std::vector<std::vector<uint8_t>>{} : chain_of(pixels, width, height);
        mips_version_ = version;
    }
    return mips_;
}

void Texture::release_pixels() const {
    // Only what can be read again from its file goes.
    if (!source_ || !source_->error.empty()) return;
    // A decode under way has to end first, or it would fill the buffers again after they are
    // cleared.
    ready();
    pixels.clear();
    pixels.shrink_to_fit();
    mips_.clear();
    mips_.shrink_to_fit();
    mips_version_ = 0;
}

// Coordinates outside the image, and an image that failed to decode, give transparent black. After
// a release this call decodes the whole file again.
Color Texture::pixel(int x, int y) const {
    ready();
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return Color{0, 0, 0, 0};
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
    // The size is known from the header, so making a sprite does not wait for the pixels.
    s->size_px = Vec2(static_cast<float>(tex->width), static_cast<float>(tex->height));
    return s;
}

}  // namespace ld
