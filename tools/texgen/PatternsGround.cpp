// Ground outside the house: grass and bare dirt.

#include <algorithm>
#include <cmath>

#include "Pattern.h"

namespace ld::tex {
namespace {

// Brings the noise from about [-1, 1] to [0, 1]: low values show the base colour, high ones the
// damp patches. Overshoot is harmless because mix clamps it.
Rgba soil(const Settings& s, const TileNoise& n, double u, double v) {
    const Rgba base = s.colour("soil"), dark = s.colour("dark");
    return mix(base, dark, 0.5 + 0.5 * n.fbm(u, v, 6, 5));
}

void paint_grass(Image& out, const Settings& s, const TileNoise& n) {
    // The width serves for both axes, so the picture has to be square.
    const int size = out.width();
    // The ground must be complete first, since the blades are blended over it.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) out.at(x, y) = soil(s, n, coord(x, size), coord(y, size));
    const Rgba light = s.colour("light"), blade = s.colour("blade"), dry = s.colour("dry");
    // Density counts blades per 64 pixels, so the lawn looks equally full at other sizes: density
    // 6 at 256 pixels gives 6 * 65536 / 64 = 6144 blades.
    const int blades = static_cast<int>(s["density"] * size * size / 64);
    // Below one pixel wide, blades would fade away on small textures, hence the floor.
    const double length = s["length"] * size, width = std::max(1.0, s["width"] * size);
    for (int b = 0; b < blades; ++b) {
        // Seen from above, each blade is a short tapered stroke leaning a random way.
        const double x0 = n.hash(b, 0, 21) * size, y0 = n.hash(b, 1, 21) * size;
        // Any angle of the full turn, and 0.5 to 1.5 times the set length. The salt 21 keeps these
        // draws apart from the hashes used by the noise itself.
        const double a = n.hash(b, 2, 21) * 6.2832, l = length * (0.5 + n.hash(b, 3, 21));
        const double dx = std::cos(a) * l, dy = std::sin(a) * l;
        const double tone = n.hash(b, 4, 21);
        Rgba c = mix(blade, light, tone);
        if (n.hash(b, 5, 21) < s["dryness"]) c = mix(c, dry, 0.7);
        // Blades lower down are in the shade of those above them.
        c = scale(c, 0.7 + 0.3 * static_cast<double>(b) / blades);
        // The box is the stroke widened by its width. It may run past the picture, even to
        // negative positions, and is wrapped only when a pixel is written.
        const int bx0 = static_cast<int>(std::floor(std::min(x0, x0 + dx) - width));
        const int by0 = static_cast<int>(std::floor(std::min(y0, y0 + dy) - width));
        const int bx1 = static_cast<int>(std::ceil(std::max(x0, x0 + dx) + width));
        const int by1 = static_cast<int>(std::ceil(std::max(y0, y0 + dy) + width));
        for (int y = by0; y <= by1; ++y)
            for (int x = bx0; x <= bx1; ++x) {
                const double px = x + 0.5 - x0, py = y + 0.5 - y0;
                // Position along the blade, 0 at the root and 1 at the tip. The clamp makes pixels
                // beyond an end measure to that end.
                const double h = std::clamp((px * dx + py * dy) / (l * l), 0.0, 1.0);
                const double d = std::hypot(px - dx * h, py - dy * h);
                // The half width shrinks from 0.5 to 0.05 of the width.
                const double w = width * 0.5 * (1 - h * 0.9);  // tapering to the tip
                // A one-pixel ramp smooths the edge: a pixel centre exactly on it (d = w) gets
                // coverage 0.5.
                const double k = std::clamp(w + 0.5 - d, 0.0, 1.0);
                // Wrapping lets a blade that leaves one side continue on the other, so the lawn
                // tiles: x = -3 at size 256 lands on 253.
                if (k > 0) out.blend(((x % size) + size) % size, ((y % size) + size) % size, c, k);
            }
    }
}

void paint_dirt(Image& out, const Settings& s, const TileNoise& n) {
    const int size = out.width(), cells = s.whole("pebbles");
    const Rgba stone = s.colour("stone");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = coord(x, size), v = coord(y, size);
            Rgba c = soil(s, n, u, v);
            // Fine grain: at roughness 0.5 the brightness varies by about 15 percent either way.
            c = scale(c, 1 + s["roughness"] * 0.3 * n.fbm(u, v, 64, 2));
            // Clods: lumps lit from the top left.
            const double lump = n.fbm(u, v, 16, 2), lump2 = n.fbm(u - 0.004, v - 0.004, 16, 2);
            // The difference between two samples a small step apart acts as a slope, so level
            // ground keeps its brightness.
            c = scale(c, 1 + 0.6 * (lump2 - lump) * s["roughness"]);
            // Zero turns the pebbles off and must not reach cells(), which takes remainders by the
            // period.
            if (cells > 0) {
                const TileNoise::Cell p = n.cells(u, v, cells);
                // Radius of 0.2 to 0.4 cells. Hashing the cell id, not the pixel, keeps it
                // constant over the whole pebble.
                const double r = 0.2 + 0.2 * n.hash(static_cast<int>(p.id), 7);
                // About three cells in five hold a pebble. The extra 0.05 lets in a narrow ring of
                // soil around it.
                if (n.hash(static_cast<int>(p.id), 8) < 0.6 && p.f1 < r + 0.05) {
                    const Rgba pc = scale(stone, 0.75 + 0.5 * n.hash(static_cast<int>(p.id), 9));
                    // Brightness falls from 1.1 at the centre to 0.6 at the rim, which rounds the
                    // stone.
                    const double shade = 1.1 - 0.5 * p.f1 / r;
                    // The pebble fades out between r - 0.02 and r + 0.02; the rest of the ring
                    // shows only the soil at 0.7, a dark outline that sets the stone into the
                    // ground.
                    c = mix(scale(c, 0.7), scale(pc, shade), smooth(r + 0.02, r - 0.02, p.f1));
                }
            }
            out.at(x, y) = c;
        }
}

// Both ground painters call soil(), which reads these two names and would throw if either were
// undeclared.
std::vector<Setting> soil_settings(const char* soil, const char* dark) {
    return {colour("soil", soil, "the ground's colour"),
            colour("dark", dark, "its darker, damp patches")};
}

}  // namespace

Pattern grass_pattern() {
    std::vector<Setting> s = soil_settings("#3b3320", "#221d12");
    s.push_back(number("density", 6, 0.1, 40, "blades per 8 x 8 pixels"));
    s.push_back(number("length", 0.03, 0.002, 0.2, "blade length, of the texture"));
    s.push_back(number("width", 0.004, 0.001, 0.05, "blade width, of the texture"));
    s.push_back(number("dryness", 0.2, 0, 1, "share of dry yellow blades"));
    s.push_back(colour("blade", "#2f4a1c", "dark blades"));
    s.push_back(colour("light", "#5f7d34", "light blades"));
    s.push_back(colour("dry", "#8a7f45", "dry blades"));
    return {"grass", "a lawn of short blades over soil", std::move(s), paint_grass};
}

Pattern dirt_pattern() {
    std::vector<Setting> s = soil_settings("#5a4632", "#3a2c1f");
    s.push_back(number("roughness", 0.5, 0, 1, "lumps and grain of the soil"));
    // Read through whole(), so a fraction is rounded to the nearest count.
    s.push_back(number("pebbles", 24, 0, 128, "pebble cells across the texture (0: none)"));
    s.push_back(colour("stone", "#7d7568", "the pebbles"));
    return {"dirt", "bare earth with clods and pebbles", std::move(s), paint_dirt};
}

}  // namespace ld::tex
