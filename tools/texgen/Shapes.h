#pragma once
// Anti-aliased shapes for interface sprites, each a signed distance (negative inside) in pixels.
// A Mask collects coverage; painting a mask onto an image blends it once, so overlapping parts of
// one shape (a splatter's drops, a digit's strokes) do not darken where they overlap.

#include <functional>
#include <vector>

#include "Image.h"

namespace ld::tex {

struct Vec {
    double x = 0, y = 0;
};

using Distance = std::function<double(Vec)>;

Distance circle(Vec c, double r);
Distance ellipse(Vec c, double rx, double ry);
// A box given by its centre and half sizes, rounded by `radius`, turned by `degrees`.
Distance box(Vec c, Vec half, double radius, double degrees);
Distance segment(Vec a, Vec b);
Distance polygon(std::vector<Vec> points);
// Part of a circle's rim from `from` to `to` degrees, clockwise from straight up.
Distance arc(Vec c, double r, double from, double to);

struct Bounds {
    double x0, y0, x1, y1;
};

class Mask {
public:
    Mask(int width, int height)
        : w_(width), h_(height), k_(static_cast<std::size_t>(width * height), 0.0f) {}
    int width() const noexcept { return w_; }
    int height() const noexcept { return h_; }
    float at(int x, int y) const { return k_[static_cast<std::size_t>(y * w_ + x)]; }

    // Adds the inside of `d` (or, with `stroke` > 0, a band of that width around its edge),
    // with edges softened over `soft` pixels.
    void add(const Distance& d, Bounds b, double stroke = 0, double soft = 1);

private:
    int w_, h_;
    std::vector<float> k_;
};

// Blends `colour` through the mask; `shade`, when given, is the colour at the mask's bottom,
// blended from `colour` at its top.
void paint(Image& image, const Mask& mask, Rgba colour, const Rgba* shade = nullptr);
void erase(Image& image, const Mask& mask);

}  // namespace ld::tex
