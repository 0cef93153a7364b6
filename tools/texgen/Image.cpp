/*
 * Pixel arithmetic on straight-alpha float colours, plus text parsing at one end and PNG output at
 * the other. Channels may go above 1 while a picture is being built, since nothing here limits
 * them until write_png rounds them to bytes. The pixel array is row by row; blend and erase ignore
 * positions outside it, while at() does no check.
 */
#include "Image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace ld::tex {

// Clamping t means an amount outside 0..1 gives one of the two end colours, so callers can pass
// raw noise sums. Alpha is interpolated like the other channels.
Rgba mix(const Rgba& x, const Rgba& y, double t) {
    const auto f = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return {x.r + (y.r - x.r) * f, x.g + (y.g - x.g) * f, x.b + (y.b - x.b) * f,
            x.a + (y.a - x.a) * f};
}

Rgba scale(const Rgba& c, double k) {
    const auto f = static_cast<float>(k);
    return {c.r * f, c.g * f, c.b * f, c.a};
}

std::optional<Rgba> parse_colour(std::string_view t) {
    if (t.empty() || t[0] != '#') return std::nullopt;
    t.remove_prefix(1);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<int> v;
    for (char c : t) {
        if (hex(c) < 0) return std::nullopt;
        v.push_back(hex(c));
    }
    // One hex digit stands for a doubled pair: 8 gives 8/15, the same as 0x88/255.
    if (v.size() == 3) return Rgba{v[0] / 15.0f, v[1] / 15.0f, v[2] / 15.0f, 1};
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    auto byte = [&](int i) { return static_cast<float>(v[i] * 16 + v[i + 1]) / 255.0f; };
    return Rgba{byte(0), byte(2), byte(4), v.size() == 8 ? byte(6) : 1.0f};
}

Image::Image(int width, int height, Rgba fill)
    : w_(width),
      h_(height),
      px_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Image::blend(int x, int y, const Rgba& c, double k) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || k <= 0) return;
    Rgba& d = at(x, y);
    // Half coverage of an opaque colour over an opaque pixel gives sa = 0.5, da = 0.5 and a = 1,
    // an even mix; over an empty pixel da is 0, so the colour arrives undiluted with alpha 0.5.
    const double sa = c.a * std::min(k, 1.0);
    const double da = d.a * (1 - sa);
    const double a = sa + da;
    // Nothing visible on either side: the division below would be by zero.
    if (a <= 0) {
        d = {c.r, c.g, c.b, 0};
        return;
    }
    d.r = static_cast<float>((c.r * sa + d.r * da) / a);
    d.g = static_cast<float>((c.g * sa + d.g * da) / a);
    d.b = static_cast<float>((c.b * sa + d.b * da) / a);
    d.a = static_cast<float>(a);
}

void Image::erase(int x, int y, double k) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || k <= 0) return;
    at(x, y).a *= static_cast<float>(1 - std::min(k, 1.0));
}

bool write_png(const std::string& path, const Image& image, bool alpha) {
    const int n = alpha ? 4 : 3;
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(image.width() * image.height() * n));
    auto q = [](float v) {
        // Clamping comes first because shading can push a channel past 1, which would not fit a
        // byte.
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Rgba& p = image.at(x, y);
            bytes.push_back(q(p.r));
            bytes.push_back(q(p.g));
            bytes.push_back(q(p.b));
            if (alpha) bytes.push_back(q(p.a));
        }
    return stbi_write_png(path.c_str(), image.width(), image.height(), n, bytes.data(),
                          image.width() * n) != 0;
}

}  // namespace ld::tex
