// Soft furnishings: old patterned wallpaper and woven fabric.

#include <algorithm>
#include <cmath>

#include "Pattern.h"

namespace ld::tex {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A stylised flower of the paper's print, in a cell's coordinates centred on 0.
double motif(double x, double y) {
    const double r = std::hypot(x, y), a = std::atan2(y, x);
    // The petal radius swings between 0.34 along the axes, where cos(4a) is 1, and 0.10 on the
    // diagonals, where it is -1.
    const double petals = 0.22 + 0.12 * std::cos(4 * a);  // four petals
    const double bloom = smooth(petals + 0.02, petals - 0.02, r);
    const double hole = smooth(0.05, 0.07, r);  // open centre
    // Slivers beside the tips of the side petals, leaning outwards as |y| grows. The |y| * 0.5
    // term alone reaches 0.05 at |y| = 0.1, so they have faded out by there.
    const double leaf =
        smooth(0.05, 0.03, std::abs(std::abs(x) - std::abs(y) * 0.2 - 0.34) + std::abs(y) * 0.5);
    return std::max(bloom * hole, leaf * (std::abs(y) < 0.1 ? 1 : 0));
}

// The ageing layers must follow the stripes and the print, or the flowers would stay fresh on
// yellowed paper.
void paint_wallpaper(Image& out, const Settings& s, const TileNoise& n) {
    const int size = out.width(), cols = s.whole("columns"), rows = s.whole("rows");
    const Rgba base = s.colour("base"), stripe = s.colour("stripe"), print = s.colour("print");
    const Rgba st = s.colour("stain");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = coord(x, size), v = coord(y, size);
            Rgba c = base;
            const double su = u * cols - std::floor(u * cols);
            const double sd = std::abs(su - 0.5) * size / cols;  // from the column's middle, px
            const double edge = size / cols * 0.5 - sd;
            c = mix(c, stripe, smooth(3.5, 2.5, std::abs(edge - size * 0.012)));
            // Motifs in a half-drop repeat: every other column shifted by half a row.
            const int col = static_cast<int>(u * cols);
            // The shift needs an even column count. With 5 columns, columns 0 and 4 would both be
            // unshifted yet meet across the texture's edge, so an odd count drops the shift
            // altogether.
            const double mv = v * rows + (cols % 2 == 0 && col % 2 ? 0.5 : 0);
            const double my = mv - std::floor(mv) - 0.5, mx = su - 0.5;
            // rows / cols corrects for cells that are not square: with 4 rows and 8 columns a cell
            // is half as wide as it is tall, so x is halved and the flower keeps its proportions.
            c = mix(c, print, 0.85 * motif(mx * 2 * rows / cols, my * 2));
            // Age: the paper yellows unevenly and takes water stains.
            const double age = s["age"];
            c = mix(c, st, age * (0.25 + 0.2 * n.fbm(u, v, 3, 4)));
            const double blot = 0.5 + 0.5 * n.fbm(u + 0.5, v, 2, 5);
            // Age lowers the threshold: at 0.5 blots start at 0.70 and are full at 0.75, at 1 they
            // run from 0.40 to 0.45.
            c = mix(c, scale(st, 0.8), smooth(1 - age * 0.6, 1.05 - age * 0.6, blot) * 0.6);
            out.at(x, y) = scale(c, 1 + 0.04 * n.fbm(u, v, 64, 2));
        }
}

void paint_fabric(Image& out, const Settings& s, const TileNoise& n) {
    const int size = out.width(), threads = s.whole("threads");
    const bool twill = s.whole("twill") == 1;
    const Rgba warp = s.colour("warp"), weft = s.colour("weft");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = coord(x, size), v = coord(y, size);
            const int i = static_cast<int>(u * threads), j = static_cast<int>(v * threads);
            const double fu = u * threads - i, fv = v * threads - j;
            // Twill repeats every four threads and moves one step per row: in row 0 the warp is on
            // top at i = 0 and 1, in row 1 at i = 0 and 3. That step makes the diagonal.
            const bool warp_on_top = twill ? ((i + j) % 4 < 2) : ((i + j) % 2 == 0);
            // The thread on top is round: bright along its middle, dark at its sides.
            const double across = warp_on_top ? fu : fv;
            const double along = warp_on_top ? fv : fu;
            const double profile = std::sin(across * kPi);
            // The thread darkens to 0.85 at both ends of the crossing, where it meets its
            // neighbours. With the 0.55 floor below, a corner keeps about 0.47 of the colour
            // before noise.
            const double dip = 0.85 + 0.15 * std::sin(along * kPi);
            Rgba c = warp_on_top ? warp : weft;
            const double fibre = warp_on_top ? n.fbm2(u, v, threads, threads * 8, 2)
                                             : n.fbm2(u, v, threads * 8, threads, 2);
            c = scale(c, (0.55 + 0.45 * profile) * dip * (1 + 0.12 * fibre));
            c = scale(c, 1 + s["wear"] * 0.25 * n.fbm(u, v, 4, 4));
            out.at(x, y) = c;
        }
}

}  // namespace

// The names are the keys paint_wallpaper looks up, so change both together. The minimum of 1 for
// columns matters because the painter divides by it.
Pattern wallpaper_pattern() {
    return {
        "wallpaper",
        "old striped wallpaper with a flower print, yellowed and stained",
        {number("columns", 4, 1, 32, "stripes across the texture"),
         number("rows", 4, 1, 32, "flowers down each stripe"),
         number("age", 0.5, 0, 1, "yellowing and stains"), colour("base", "#6e7a5c", "the paper"),
         colour("stripe", "#4d573f", "the thin stripes"),
         colour("print", "#a99a6a", "the flower print"),
         colour("stain", "#7a6a3c", "age and water stains")},
        paint_wallpaper};
}

Pattern fabric_pattern() {
    return {"fabric",
            "woven cloth, plain or twill",
            {number("threads", 64, 4, 512, "threads across the texture"),
             number("twill", 0, 0, 1, "1: a diagonal twill weave"),
             number("wear", 0.3, 0, 1, "faded, worn patches"),
             colour("warp", "#5b2a2a", "threads running down"),
             colour("weft", "#4a2222", "threads running across")},
            paint_fabric};
}

}  // namespace ld::tex
