/*
 * Derives repeatable noise from a seed and integer lattice positions, with no state that changes
 * between calls. The hash picks a direction or a feature point per lattice cell, gradient and
 * cells turn those into smooth or cellular values, and layered sums gradient octaves for both fbm
 * variants. Tiling rests on wrapping lattice indices before they are hashed, so periods must be
 * positive whole numbers.
 */
#include "Noise.h"

#include <array>
#include <cmath>

namespace ld::tex {
namespace {

// The remainder of a negative number is negative in C++, hence the second step: wrap(-1, 8) is (-1
// + 8) % 8 = 7.
int wrap(int i, int n) {
    return ((i % n) + n) % n;
}
// Runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring cells meet without
// a visible crease.
double fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

}  // namespace

double TileNoise::hash(int x, int y, int salt) const {
    std::uint64_t h =
        seed_ ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) * 0x9E3779B97F4A7C15ull);
    h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(salt)) * 0x165667B19E3779F9ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // stays below 1, so gradient's hash * 16 never passes index 15.
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

double TileNoise::gradient(double u, double v, int pu, int pv) const {
    const double x = u * pu, y = v * pv;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // Sixteen evenly spread directions: a table instead of a sine per corner.
    static const auto kDirs = [] {
        std::array<std::array<double, 2>, 16> d{};
        for (int i = 0; i < 16; ++i)
            d[i] = {std::cos(i * 0.39269908169872414), std::sin(i * 0.39269908169872414)};
        return d;
    }();
    auto dot = [&](int ix, int iy, double dx, double dy) {
        // Wrapping makes the corner at index pu share the direction of corner 0, which closes the
        // seam.
        const auto& g = kDirs[static_cast<std::size_t>(hash(wrap(ix, pu), wrap(iy, pv)) * 16)];
        return g[0] * dx + g[1] * dy;
    };
    const double n00 = dot(x0, y0, fx, fy), n10 = dot(x0 + 1, y0, fx - 1, fy);
    const double n01 = dot(x0, y0 + 1, fx, fy - 1), n11 = dot(x0 + 1, y0 + 1, fx - 1, fy - 1);
    const double sx = fade(fx), sy = fade(fy);
    const double a = n00 + (n10 - n00) * sx, b = n01 + (n11 - n01) * sx;
    // With unit directions the blend peaks near 0.707, so this factor brings it to about 1.
    return (a + (b - a) * sy) * 1.414;
}

double TileNoise::fbm(double u, double v, int period, int octaves, double gain) const {
    return layered(u, v, period, period, octaves, gain);
}

double TileNoise::fbm2(double u, double v, int pu, int pv, int octaves) const {
    return layered(u, v, pu, pv, octaves, 0.5);
}

// Doubling a whole period keeps it whole, so the sum still tiles: period 8 with 3 octaves uses 8,
// 16 and 32 cells. Dividing by norm (1.75 for gain 0.5) keeps the range independent of the octave
// count, which must be at least 1 or the division is 0 / 0.
double TileNoise::layered(double u, double v, int pu, int pv, int octaves, double gain) const {
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave shifted, so the lattice lines of the octaves do not line up into creases;
        // a shift keeps the noise periodic over the texture.
        sum += amp * gradient(u + 0.371 * o, v + 0.613 * o, pu << o, pv << o);
        norm += amp;
        amp *= gain;
    }
    return sum / norm * 1.4;
}

TileNoise::Cell TileNoise::cells(double u, double v, int period) const {
    const double x = u * period, y = v * period;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    Cell c{1e9, 1e9, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // The wrapped index chooses the point, but its position below uses the unwrapped cell,
            // so distances stay correct across the texture's edge.
            const int ix = wrap(cx + dx, period), iy = wrap(cy + dy, period);
            const double px = cx + dx + hash(ix, iy, 1), py = cy + dy + hash(ix, iy, 2);
            const double d = std::hypot(px - x, py - y);
            if (d < c.f1) {
                // The former nearest point becomes the second nearest, so this must come before f1
                // is replaced.
                c.f2 = c.f1;
                c.f1 = d;
                // Row-major index, distinct for each cell. Painters hash it to give all pixels of
                // one cell the same random choices.
                c.id = static_cast<std::uint32_t>(iy * period + ix);
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

}  // namespace ld::tex
