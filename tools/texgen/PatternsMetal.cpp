// Metal: brushed sheet with scratches and seams, and rusted metal.

#include <algorithm>
#include <cmath>

#include "Pattern.h"

namespace ld::tex {
namespace {

// Brushed metal: long streaks along the sheet, slow blotches, then scratches on top.
void paint_brushed(Image& out, const Settings& s, const TileNoise& n) {
    // The width stands for the height too, so the picture has to be square.
    const int size = out.width();
    const Rgba base = s.colour("base"), light = s.colour("light");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = coord(x, size), v = coord(y, size);
            // One cell across against 96 down stretches the noise into horizontal streaks.
            const double streaks = n.fbm2(u, v, 1, 96, 4);
            // The mix is centred on 0.4: at brushing 0.6 the streaks move it by about 0.21 and the
            // blotches by about 0.15.
            out.at(x, y) =
                mix(base, light, 0.4 + 0.35 * streaks * s["brushing"] + 0.15 * n.fbm(u, v, 3, 3));
        }
    // Each scratch is a thin line, drawn over its own few pixels and wrapped at the edges.
    const int scratches = s.whole("scratches");
    for (int i = 0; i < scratches; ++i) {
        // Half a turn covers every direction, since a line looks the same from both ends. The full
        // length is 3 to 15 percent of the texture, about 8 to 38 pixels at size 256.
        const double a = n.hash(i, 1, 11) * 3.1416, l = (0.03 + 0.12 * n.hash(i, 2, 11)) * size;
        const double cx = n.hash(i, 3, 11) * size, cy = n.hash(i, 4, 11) * size;
        const double dx = std::cos(a) * l, dy = std::sin(a) * l;
        // Half the scratches are dark gouges, half are bright ones.
        const Rgba c = n.hash(i, 5, 11) < 0.5 ? scale(base, 0.7) : scale(light, 1.1);
        // The box reaches half the length either side of the centre. The 2 spare pixels exceed the
        // 0.9 at which the line has faded out.
        const int x0 = static_cast<int>(std::floor(cx - std::abs(dx) / 2 - 2));
        const int x1 = static_cast<int>(std::ceil(cx + std::abs(dx) / 2 + 2));
        const int y0 = static_cast<int>(std::floor(cy - std::abs(dy) / 2 - 2));
        const int y1 = static_cast<int>(std::ceil(cy + std::abs(dy) / 2 + 2));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5 - cx, py = y + 0.5 - cy;
                // Measured from the middle of the scratch, so the ends are at -0.5 and 0.5.
                const double h = std::clamp((px * dx + py * dy) / (l * l), -0.5, 0.5);
                const double d = std::hypot(px - dx * h, py - dy * h);
                // The edges are given in falling order: full strength within 0.2 pixels of the
                // line, nothing from 0.9 on.
                const double k = smooth(0.9, 0.2, d);
                if (k > 0)
                    out.blend(((x % size) + size) % size, ((y % size) + size) % size, c, k * 0.4);
            }
    }
}

void paint_metal(Image& out, const Settings& s, const TileNoise& n) {
    paint_brushed(out, s, n);
    const int size = out.width(), seams = s.whole("seams");
    // Plain sheet. This also keeps zero out of the division by `seams` below.
    if (seams <= 0) return;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Panel seams with a row of rivets beside each.
            const double u = coord(x, size), v = coord(y, size);
            // Position within the panel, then the distance in pixels to its nearer seam. With size
            // 256 and 4 seams, u = 0.26 gives f = 0.04 and d = 0.04 * 256 / 4 = 2.56.
            const double f = u * seams - std::floor(u * seams);
            const double d = std::min(f, 1 - f) * size / seams;
            // Darkens to 0.55 on the seam and leaves the metal as it was from 2.5 pixels out.
            Rgba c = scale(out.at(x, y), 0.55 + 0.45 * smooth(0.5, 2.5, d));
            // Offset from the middle of one of 16 equal steps down the texture, so each row has 16
            // rivets.
            const double rv = v * 16 - std::floor(v * 16) - 0.5;
            // Both terms are in pixels, which keeps the rivets round. As d is the same on either
            // side of a seam, one test draws both rows.
            const double r = std::hypot(d - 0.03 * size, rv * size / 16);
            const double rivet = 0.008 * size;
            // Bright at the middle (1.2) and dark at the rim (0.7), so the rivet looks domed.
            if (r < rivet) c = scale(c, 1.2 - 0.5 * r / rivet);
            out.at(x, y) = c;
        }
}

void paint_rust(Image& out, const Settings& s, const TileNoise& n) {
    // The clean metal goes down first, because rust is mixed into whatever colour the pixel
    // already has.
    paint_brushed(out, s, n);
    const int size = out.width();
    const Rgba rust = s.colour("rust"), deep = s.colour("deep");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = coord(x, size), v = coord(y, size);
            // The two halves cancel, leaving coverage plus half the noise. At coverage 0.55 and
            // zero noise, patch is 0.55 and the first step below gives about 0.74.
            const double patch = 0.5 + 0.5 * n.fbm(u, v, 3, 6) + s["coverage"] - 0.5;
            // Rust runs down: vertical streaks under the patches.
            const double run = std::max(0.0, n.fbm2(u, v, 48, 2, 3)) * s["streaks"];
            // Runs are allowed from patch 0.3 up, while solid rust starts at 0.45, so streaks show
            // in a band around the patches but not on metal far from them. The sum can pass 1,
            // hence the clamp.
            const double k = std::clamp(
                smooth(0.45, 0.6, patch) + run * 0.6 * smooth(0.3, 0.5, patch), 0.0, 1.0);
            // Bare metal stays as painted, and the costlier noise below is skipped.
            if (k <= 0) continue;
            Rgba r = mix(rust, deep, 0.5 + 0.5 * n.fbm(u, v, 24, 4));
            // Pits in some cells only, deeper where the rust is thick.
            const TileNoise::Cell pit = n.cells(u, v, 48);
            // Chosen by cell id, so a pit is present or absent as a whole; about three cells in
            // ten have one.
            const double pitted = n.hash(static_cast<int>(pit.id), 13) < 0.3 ? 1.0 : 0.0;
            // A pit is full within 0.05 cells of its point and gone at 0.25. It darkens by 30
            // percent at most, and not at all where patch is 0.55 or less.
            r = scale(r, 1 - 0.3 * pitted * smooth(0.25, 0.05, pit.f1) * smooth(0.55, 0.8, patch));
            out.at(x, y) = mix(out.at(x, y), r, k);
        }
}

// Shared because both painters start with paint_brushed, which reads these four names and would
// throw on a missing one.
std::vector<Setting> metal_settings(const char* base, const char* light) {
    return {number("brushing", 0.6, 0, 1, "strength of the brushed streaks"),
            number("scratches", 30, 0, 400, "number of scratches"),
            colour("base", base, "the metal"),
            colour("light", light, "the metal where it catches the light")};
}

}  // namespace

Pattern metal_pattern() {
    std::vector<Setting> s = metal_settings("#6d7176", "#a9adb2");
    // The default of 0 gives a sheet without seams or rivets.
    s.push_back(number("seams", 0, 0, 16, "riveted panel seams across the texture"));
    return {"metal", "brushed sheet metal, optionally riveted panels", std::move(s), paint_metal};
}

Pattern rust_pattern() {
    std::vector<Setting> s = metal_settings("#5f5a55", "#8a847c");
    s.push_back(number("coverage", 0.55, 0, 1, "how much of the metal has rusted"));
    // Scales the runs only; at 0 the patches remain and the streaks vanish.
    s.push_back(number("streaks", 0.5, 0, 1, "rust running down"));
    s.push_back(colour("rust", "#8b4a1f", "fresh orange rust"));
    s.push_back(colour("deep", "#3f2112", "dark, flaking rust"));
    return {"rust", "metal eaten by rust patches, pits and runs", std::move(s), paint_rust};
}

}  // namespace ld::tex
