#pragma once
// An RGBA picture in floating point, straight (not premultiplied) alpha, written as PNG.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ld::tex {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba mix(const Rgba& x, const Rgba& y, double t);
Rgba scale(const Rgba& c, double k);  // brightness; alpha unchanged
// "#rgb", "#rrggbb" or "#rrggbbaa".
std::optional<Rgba> parse_colour(std::string_view text);

class Image {
public:
    Image(int width, int height, Rgba fill = {0, 0, 0, 0});
    int width() const noexcept { return w_; }
    int height() const noexcept { return h_; }
    Rgba& at(int x, int y) {
        return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) +
                   static_cast<std::size_t>(x)];
    }
    const Rgba& at(int x, int y) const {
        return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) +
                   static_cast<std::size_t>(x)];
    }
    // Paints `c` over the pixel with coverage `k` in [0, 1].
    void blend(int x, int y, const Rgba& c, double k);
    // Removes alpha from the pixel with coverage `k`.
    void erase(int x, int y, double k);

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// RGBA when `alpha`, otherwise RGB. Returns false if the file cannot be written.
bool write_png(const std::string& path, const Image& image, bool alpha);

}  // namespace ld::tex
