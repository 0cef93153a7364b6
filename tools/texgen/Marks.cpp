/*
 * Builds compound marks as distance functions: each builder collects circles and line segments,
 * and union_of folds them into one closure that returns the smallest distance at a point. The
 * builders also overwrite the caller's bounds with a box around the parts they placed. Positions
 * and sizes come from hashes of the seed and a part's index, so the same arguments give the same
 * mark again.
 */
#include "Marks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Noise.h"

namespace ld::tex {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The smallest of several distances, with a ragged edge from noise.
Distance union_of(std::vector<Distance> parts, double ragged, double scale, std::uint64_t seed) {
    // The closure holds its own copy of the noise and the parts, so it stays usable after this
    // function returns.
    TileNoise noise(seed);
    return [parts = std::move(parts), ragged, scale, noise](Vec p) {
        // Also the answer when there are no parts, such as drips with a count of 0: far away from
        // everything.
        double d = 1e9;
        for (const Distance& f : parts) d = std::min(d, f(p));
        // Noise shifts the distance by about one `ragged` at most, so beyond three it could not
        // move the edge, and the costly fbm is skipped. A `ragged` of 0 keeps the shape exact.
        if (ragged > 0 && d < ragged * 3) {
            // The fractional part brings any position, negative ones included, into the [0, 1) the
            // noise expects; the raggedness repeats every `scale` units.
            const double u = p.x / scale - std::floor(p.x / scale);
            const double v = p.y / scale - std::floor(p.y / scale);
            d += ragged * noise.fbm(u, v, 8, 3);
        }
        return d;
    };
}

// Only ever widens the box, so the builders must set it to a starting value first.
void grow(Bounds& b, Vec c, double r) {
    b.x0 = std::min(b.x0, c.x - r), b.y0 = std::min(b.y0, c.y - r);
    b.x1 = std::max(b.x1, c.x + r), b.y1 = std::max(b.y1, c.y + r);
}

}  // namespace

Distance splatter(Vec c, double r, int drops, std::uint64_t seed, Bounds& bounds) {
    TileNoise rnd(seed);
    std::vector<Distance> parts;
    bounds = {c.x, c.y, c.x, c.y};
    parts.push_back(circle(c, r * 0.55));
    grow(bounds, c, r * 0.55);
    for (int i = 0; i < 7; ++i) {  // lobes make the blob irregular
        // The second hash argument numbers the draw, keeping angle, distance and size independent.
        // Lobe centres lie 0.25 to 0.65 r out with radii of 0.2 to 0.45 r, so a lobe reaches 1.1 r
        // at most.
        const double a = rnd.hash(i, 0) * 2 * kPi, d = r * (0.25 + 0.4 * rnd.hash(i, 1));
        const Vec p{c.x + d * std::cos(a), c.y + d * std::sin(a)};
        const double lr = r * (0.2 + 0.25 * rnd.hash(i, 2));
        parts.push_back(circle(p, lr));
        grow(bounds, p, lr);
    }
    for (int i = 0; i < drops; ++i) {  // flung drops, some with a streak back to the blob
        // Drops land 0.8 to 1.9 r from the centre, so the mark extends well past r; that is why
        // the bounds are grown part by part.
        const double a = rnd.hash(i, 3) * 2 * kPi, d = r * (0.8 + 1.1 * rnd.hash(i, 4));
        const Vec p{c.x + d * std::cos(a), c.y + d * std::sin(a)};
        const double dr = r * (0.03 + 0.08 * rnd.hash(i, 5));
        parts.push_back(circle(p, dr));
        grow(bounds, p, dr);
        // About two drops in five get a streak. It starts at 0.5 r, inside the central circle of
        // 0.55 r, so it joins the blob without a gap.
        if (rnd.hash(i, 6) < 0.4) {
            const Vec q{c.x + r * 0.5 * std::cos(a), c.y + r * 0.5 * std::sin(a)};
            const Distance s = segment(q, p);
            const double w = dr * 0.5;
            parts.push_back([s, w](Vec x) { return s(x) - w; });
        }
    }
    return union_of(std::move(parts), r * 0.06, r * 4, seed);
}

Distance drips(double x, double top, double spread, double width, double length, int count,
               std::uint64_t seed, Bounds& bounds) {
    TileNoise rnd(seed);
    std::vector<Distance> parts;
    bounds = {x - spread - width, top - width, x + spread + width, top + width};
    for (int i = 0; i < count; ++i) {
        // Maps the hash from [0, 1) to [-1, 1), which places the drip on either side of x.
        const double px = x + spread * (2 * rnd.hash(i, 0) - 1);
        const double w = width * (0.4 + 0.6 * rnd.hash(i, 1));
        const double l = length * (0.25 + 0.75 * rnd.hash(i, 2));
        // Starting w above the line keeps the stroke's rounded upper end off it, so the drip is at
        // full width where it crosses.
        const Distance s = segment({px, top - w}, {px, top + l});
        parts.push_back([s, w](Vec p) { return s(p) - w / 2; });
        // Radius 0.75 w against the stroke's half width of 0.5 w makes the end bulge.
        parts.push_back(circle({px, top + l}, w * 0.75));  // the drop at the end
        grow(bounds, {px, top + l}, w);
    }
    return union_of(std::move(parts), width * 0.15, width * 12, seed);
}

// The check to make before calling digits, which uses each character minus '0' as a table index.
// Empty text is refused.
bool is_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

Distance digits(std::string_view text, Vec c, double height, Bounds& bounds) {
    // Each digit as strokes on a 2 x 4 grid (x right, y down), drawn like a plain handwriting.
    static const std::vector<std::vector<double>> kStrokes[10] = {
        {{0, 0.5, 0, 3.5, 1, 4, 2, 3.5, 2, 0.5, 1, 0, 0, 0.5}},
        {{0.5, 0.8, 1.2, 0, 1.2, 4}, {0.4, 4, 2, 4}},
        {{0, 0.8, 0.8, 0, 1.6, 0.3, 2, 1, 0, 4, 2, 4}},
        {{0, 0.3, 1.8, 0, 0.8, 1.7, 2, 2.5, 1.6, 3.7, 0, 3.8}},
        {{1.6, 4, 1.6, 0, 0, 2.8, 2, 2.8}},
        {{2, 0, 0.2, 0, 0, 1.8, 1.4, 1.6, 2, 2.6, 1.6, 3.7, 0, 3.8}},
        {{1.8, 0, 0.4, 1.2, 0, 3, 1, 4, 2, 3, 1.6, 2, 0.3, 2.2}},
        {{0, 0, 2, 0, 0.6, 4}},
        {{1, 2, 0.1, 1, 1, 0, 1.9, 1, 1, 2, 0, 3, 1, 4, 2, 3, 1, 2}},
        {{1.7, 1.8, 0.4, 1.9, 0, 0.9, 1, 0, 2, 0.9, 1.6, 2.8, 0.4, 4}},
    };
    // A glyph is 2 units wide with a gap of 0.8, and the last gap is taken off again: two digits
    // at height 4 have unit 1 and width 5.6 - 0.8 = 4.8.
    const double unit = height / 4, advance = unit * 2.8;
    const double width = advance * static_cast<double>(text.size()) - unit * 0.8;
    const double x0 = c.x - width / 2, y0 = c.y - height / 2;
    std::vector<Distance> parts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const double ox = x0 + advance * static_cast<double>(i);
        // Each list is a polyline of x, y pairs, and k points at the end of a segment. The six
        // numbers of the first stroke of 1 give k = 2 and 4, so two segments.
        for (const std::vector<double>& s : kStrokes[text[i] - '0'])
            for (std::size_t k = 2; k + 1 < s.size(); k += 2)
                parts.push_back(segment({ox + s[k - 2] * unit, y0 + s[k - 1] * unit},
                                        {ox + s[k] * unit, y0 + s[k + 1] * unit}));
    }
    // The box holds the centre lines alone, without any stroke width.
    bounds = {x0, y0, x0 + width, y0 + height};
    // With no raggedness the noise is never sampled, so the scale and seed passed here have no
    // effect.
    return union_of(std::move(parts), 0, 1, 0);
}

}  // namespace ld::tex
