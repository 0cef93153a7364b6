/*
 * Computes anti-aliased shapes in two steps. The shape functions return closures that hold their
 * parameters by value and give the distance from a point to the outline; Mask::add samples one at
 * pixel centres and turns distance into coverage. Several shapes can be added to one mask before
 * paint or erase carries it to an image in a single pass. The caller supplies bounds around the
 * shape, and pixels well outside them are not tested.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace ld::tex {
namespace {
constexpr double kPi = 3.14159265358979323846;
double len(Vec v) {
    return std::hypot(v.x, v.y);
}
Vec sub(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
}  // namespace

Distance circle(Vec c, double r) {
    return [=](Vec p) { return len(sub(p, c)) - r; };
}

Distance ellipse(Vec c, double rx, double ry) {
    return [=](Vec p) {
        const Vec q = sub(p, c);
        const double k = std::hypot(q.x / rx, q.y / ry);
        // Scaled by the gradient's length: close to the true distance near the rim.
        const double g = std::hypot(q.x / (rx * rx), q.y / (ry * ry));
        // On the rim k is 1, giving 0. With rx = 20, ry = 10 and a point 22 right of the centre, k
        // is 1.1 and g is 0.055, so the result is 2. At the centre g is 0, and the shorter radius
        // stands in for 0 / 0.
        return g > 1e-12 ? (k - 1) * k / g : -std::min(rx, ry);
    };
}

Distance box(Vec c, Vec half, double radius, double degrees) {
    const double a = -degrees * kPi / 180, ca = std::cos(a), sa = std::sin(a);
    return [=](Vec p) {
        const Vec d = sub(p, c);
        const Vec r{d.x * ca - d.y * sa, d.x * sa + d.y * ca};
        const Vec q{std::abs(r.x) - half.x + radius, std::abs(r.y) - half.y + radius};
        const Vec o{std::max(q.x, 0.0), std::max(q.y, 0.0)};
        return len(o) + std::min(std::max(q.x, q.y), 0.0) - radius;
    };
}

Distance segment(Vec a, Vec b) {
    return [=](Vec p) {
        const Vec pa = sub(p, a), ba = sub(b, a);
        const double l = dot(ba, ba);
        const double h = l > 0 ? std::clamp(dot(pa, ba) / l, 0.0, 1.0) : 0.0;
        return len(Vec{pa.x - ba.x * h, pa.y - ba.y * h});
    };
}

Distance polygon(std::vector<Vec> v) {
    return [v = std::move(v)](Vec p) {
        double d = dot(sub(p, v[0]), sub(p, v[0]));
        double s = 1;
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const Vec e = sub(v[j], v[i]), w = sub(p, v[i]);
            const double h = std::clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
            const Vec b{w.x - e.x * h, w.y - e.y * h};
            d = std::min(d, dot(b, b));
            const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            // Each edge that a horizontal ray from p crosses flips the sign, so an odd count
            // leaves it negative, inside, whichever way round the points are listed.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Distance arc(Vec c, double r, double from, double to) {
    auto point = [=](double deg) {
        const double a = deg * kPi / 180;
        return Vec{c.x + r * std::sin(a), c.y - r * std::cos(a)};
    };
    const Vec a = point(from), b = point(to);
    return [=](Vec p) {
        const Vec q = sub(p, c);
        double ang = std::atan2(q.x, -q.y) * 180 / kPi;  // clockwise from up
        double rel = std::fmod(ang - from, 360.0);
        // fmod keeps the sign of its input. For an arc from 300 to 420, a point at 30 gives -270,
        // then 90, which lies within the sweep of 120.
        if (rel < 0) rel += 360;
        if (rel <= to - from) return std::abs(len(q) - r);
        // Beyond the sweep the nearer end point counts, which gives a stroked arc round ends.
        return std::min(len(sub(p, a)), len(sub(p, b)));
    };
}

void Mask::add(const Distance& d, Bounds b, double stroke, double soft) {
    const double pad = stroke + soft + 2;
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0 - pad)));
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0 - pad)));
    const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(b.x1 + pad)));
    const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(b.y1 + pad)));
    soft = std::max(soft, 0.5);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double dist = d({x + 0.5, y + 0.5});
            if (stroke > 0) dist = std::abs(dist) - stroke / 2;
            // With soft = 1, a pixel centre on the edge gets 0.5, half a pixel inside 1 and half a
            // pixel outside 0. The floor on soft above also prevents a division by zero.
            const double k = std::clamp(0.5 - dist / soft, 0.0, 1.0);
            float& m = k_[static_cast<std::size_t>(y * w_ + x)];
            m = std::max(m, static_cast<float>(k));
        }
}

void paint(Image& image, const Mask& mask, Rgba colour, const Rgba* shade) {
    int top = mask.height(), bottom = -1;
    if (shade) {
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (mask.at(x, y) > 0) top = std::min(top, y), bottom = std::max(bottom, y);
    }
    for (int y = 0; y < mask.height(); ++y) {
        Rgba c = colour;
        // A mask that is empty or one row high has no height to divide by, so it keeps the plain
        // colour.
        if (shade && bottom > top) c = mix(colour, *shade, double(y - top) / double(bottom - top));
        for (int x = 0; x < mask.width(); ++x)
            if (const float k = mask.at(x, y); k > 0) image.blend(x, y, c, k);
    }
}

void erase(Image& image, const Mask& mask) {
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (const float k = mask.at(x, y); k > 0) image.erase(x, y, k);
}

}  // namespace ld::tex
