#pragma once
// Noise that tiles: every function takes coordinates in [0, 1) over the texture and wraps at its
// edges, so a texture built from it repeats without a seam.

#include <cstdint>

namespace ld::tex {

class TileNoise {
public:
    explicit TileNoise(std::uint64_t seed) : seed_(seed) {}

    // Gradient noise in about [-1, 1] with `period` cells across the texture.
    double gradient(double u, double v, int period_u, int period_v) const;
    double gradient(double u, double v, int period) const { return gradient(u, v, period, period); }
    // Octaves of gradient noise, each with twice the cells of the last; about [-1, 1].
    double fbm(double u, double v, int period, int octaves, double gain = 0.5) const;
    // Like fbm but stretched: `period_v` cells down for `period_u` across (grain, brushing).
    double fbm2(double u, double v, int period_u, int period_v, int octaves) const;

    // Cellular noise: distances (in cells) to the nearest and second nearest feature point and
    // an id of the nearest cell.
    struct Cell {
        double f1, f2;
        std::uint32_t id;
    };
    Cell cells(double u, double v, int period) const;

    // A hash of integers, uniform in [0, 1).
    double hash(int x, int y, int salt = 0) const;

private:
    double layered(double u, double v, int pu, int pv, int octaves, double gain) const;
    std::uint64_t seed_;
};

}  // namespace ld::tex
