// Hard mineral surfaces: glazed tiles, wall plaster, concrete.

#include <algorithm>
#include <cmath>

#include "Pattern.h"

namespace ld::tex {
namespace {

const Rgba kCrack{0.16f, 0.14f, 0.12f, 1};

// Dark thin lines along cell borders, only where a slow mask lets them through.
double crack(const TileNoise& n, double u, double v, double amount, int size) {
    if (amount <= 0) return 0;
    // Raising amount lowers the threshold on noise rescaled to 0..1: at 0.3 cracks appear from
    // 0.70 and are full from 0.75, at 1 the mask already opens at 0.
    const double where = smooth(1 - amount, 1.05 - amount, 0.5 + 0.5 * n.fbm(u, v, 3, 3));
    if (where <= 0) return 0;
    // The noise nudges u so that the straight cell borders wander.
    const TileNoise::Cell c = n.cells(u + 0.02 * n.fbm(u, v, 8, 2), v, 5);
    // f1 and f2, the distances to the two nearest cell points, are equal on a border, so their
    // difference is 0 there. 1.5 / size * 5 turns 1.5 px into cell units, and the 2 allows for the
    // difference growing about twice as fast as the distance from the border. The 5 must match the
    // cell count passed above.
    const double line = 1 - smooth(0, 1.5 / size * 5 * 2, c.f2 - c.f1);
    return line * where;
}

// Blotches with a darker rim, as water leaves on a wall.
double stain(const TileNoise& n, double u, double v, double amount) {
    if (amount <= 0) return 0;
    const double f = 0.5 + 0.5 * n.fbm(u + 0.37, v + 0.11, 2, 5);
    const double inside = smooth(1 - amount, 1.1 - amount, f);
    // With amount 0.25 the threshold is 0.75: the rim peaks at f = 0.78 and is gone by 0.83, while
    // the inside is full from 0.85. The two weights below add up to 1.1, hence the clamp.
    const double rim =
        smooth(0.0, 0.03, f - (1 - amount)) * (1 - smooth(0.03, 0.08, f - (1 - amount)));
    return std::clamp(inside * 0.6 + rim * 0.5, 0.0, 1.0);
}

// Grout goes on after the cracks and the edge shading so that neither runs across a joint, and the
// stain comes last so that it covers tile and grout alike.
void paint_tiles(Image& out, const Settings& s, const TileNoise& n) {
    const int size = out.width(), count = s.whole("count");
    const double grout_px = s["joint"] * size;
    const Rgba t1 = s.colour("tile"), t2 = s.colour("tile2"), grout = s.colour("grout");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = coord(x, size), v = coord(y, size);
            const int i = static_cast<int>(u * count), j = static_cast<int>(v * count);
            const double fu = u * count - i, fv = v * count - j;
            const double d = std::min({fu, 1 - fu, fv, 1 - fv}) * size / count;
            const bool second = s.whole("checker") == 1 && (i + j) % 2 == 1;
            Rgba c = second ? t2 : t1;
            c = scale(c, 1 + s["variation"] * (n.hash(i, j) - 0.5) * 2 + 0.03 * n.fbm(u, v, 16, 3));
            // A glazed tile's rounded edge catches the light on top-left and falls dark
            // bottom-right.
            const double bevel = 1 - smooth(grout_px, grout_px + s["bevel"] * size, d);
            const double side = (fu < fv ? 1 : -1) * ((fu + fv < 1) ? 1 : -1);
            c = scale(c, 1 + bevel * 0.18 * side - bevel * 0.08);
            c = mix(c, kCrack, 0.8 * crack(n, u, v, s["cracks"], size));
            Rgba g = scale(grout, 1 + 0.25 * n.fbm(u, v, 32, 2));
            g = mix(g, scale(grout, 0.5), s["dirt"] * (0.5 + 0.5 * n.fbm(u, v, 8, 3)));
            c = mix(c, g, smooth(grout_px + 1, grout_px, d));
            // The stain's amount is fixed at 0.3, so dirt changes how strong the blotches are, not
            // where they lie.
            out.at(x, y) = mix(c, scale(c, 0.7), s["dirt"] * stain(n, u, v, 0.3));
        }
}

// Stains go on before cracks, so a crack stays dark where it runs through a stain. Both helpers
// return 0 for a zero setting, which turns their layer off.
void paint_plaster(Image& out, const Settings& s, const TileNoise& n) {
    const int size = out.width();
    const Rgba base = s.colour("base"), dark = s.colour("dark"), st = s.colour("stain");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = coord(x, size), v = coord(y, size);
            const double broad = n.fbm(u, v, 3, 5), fine = n.fbm(u, v, 48, 2);
            Rgba c = mix(base, dark, 0.3 + 0.35 * broad + s["roughness"] * 0.4 * fine);
            c = mix(c, st, stain(n, u, v, s["stains"]));
            c = mix(c, kCrack, 0.85 * crack(n, u, v, s["cracks"], size));
            out.at(x, y) = c;
        }
}

void paint_concrete(Image& out, const Settings& s, const TileNoise& n) {
    const int size = out.width();
    const Rgba base = s.colour("base"), dark = s.colour("dark"), light = s.colour("light");
    const int pit_cells = std::max(4, s.whole("pits"));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = coord(x, size), v = coord(y, size);
            const double broad = n.fbm(u, v, 4, 5), fine = n.fbm(u, v, 64, 2);
            // The sign of the noise picks the colour and its size the amount, so both sides fade
            // to the base at 0 and no hard line shows between them.
            Rgba c = mix(base, broad > 0 ? light : dark, std::abs(broad) * 0.7);
            c = scale(c, 1 + s["roughness"] * 0.25 * fine);
            // Air holes: small dark pits with a light lip.
            const TileNoise::Cell p = n.cells(u, v, pit_cells);
            // Both hashes use the cell's id, so the pixels of a cell agree. Their different second
            // arguments keep the radius, 0.12 to 0.30, independent of whether the cell holds a
            // hole.
            const double r = 0.12 + 0.18 * n.hash(static_cast<int>(p.id), 5);
            if (n.hash(static_cast<int>(p.id), 9) < 0.5) {
                // For r = 0.2 the pit is fully dark up to 0.12 and fades out at 0.20; the lip is
                // brightest just outside that and ends at 0.28. The test p.f1 > r keeps the lip's
                // brightening out of the pit.
                c = scale(c, 1 - 0.45 * smooth(r, r * 0.6, p.f1) +
                                 0.1 * smooth(r * 1.4, r, p.f1) * (p.f1 > r));
            }
            c = mix(c, scale(dark, 0.8), 0.7 * stain(n, u, v, s["stains"]));
            out.at(x, y) = c;
        }
}

}  // namespace

Pattern tiles_pattern() {
    return {"tiles",
            "square glazed tiles in grout",
            {number("count", 8, 1, 64, "tiles across the texture"),
             number("joint", 0.006, 0, 0.05, "grout width, of the texture"),
             number("bevel", 0.01, 0, 0.05, "width of the rounded tile edge"),
             number("variation", 0.05, 0, 0.5, "brightness change from tile to tile"),
             number("checker", 0, 0, 1, "1: alternate the two tile colours"),
             number("cracks", 0, 0, 1, "how much of the surface is cracked"),
             number("dirt", 0.2, 0, 1, "grime in the grout and on the glaze"),
             colour("tile", "#d8d6cc", "the tile colour"),
             colour("tile2", "#2a2a2a", "the second colour of a checker"),
             colour("grout", "#8c877a", "the grout")},
            paint_tiles};
}

Pattern plaster_pattern() {
    return {"plaster",
            "painted wall plaster with cracks and water stains",
            {number("roughness", 0.3, 0, 1, "fine bumps of the surface"),
             number("cracks", 0.3, 0, 1, "how much of the wall is cracked"),
             number("stains", 0.25, 0, 1, "how much of the wall is stained"),
             colour("base", "#c9c0a8", "the paint"),
             colour("dark", "#8f866f", "shadowed and dirty paint"),
             colour("stain", "#8a7348", "water stains")},
            paint_plaster};
}

// The minimum of 4 for pits is repeated as a floor in paint_concrete, so change both together.
Pattern concrete_pattern() {
    return {
        "concrete",
        "cast concrete with air holes and damp patches",
        {number("roughness", 0.5, 0, 1, "fine grain of the surface"),
         number("pits", 40, 4, 256, "air-hole cells across the texture (half of them hold a hole)"),
         number("stains", 0.2, 0, 1, "damp patches"), colour("base", "#85837d", "the concrete"),
         colour("dark", "#5a5853", "darker patches"),
         colour("light", "#a3a097", "lighter patches")},
        paint_concrete};
}

}  // namespace ld::tex
