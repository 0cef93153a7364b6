// Boards: wall planks and floorboards, each board cut into lengths with butt joints.

#include <algorithm>
#include <cmath>

#include "Pattern.h"

namespace ld::tex {
namespace {

// Finds the board and the length of it under each pixel, and builds a tone from their id and
// noise. The gap colour goes on last so that it covers grain and nails.
void paint_boards(Image& out, const Settings& s, const TileNoise& n) {
    const int size = out.width();
    const int count = s.whole("count"), joints = s.whole("joints");
    const bool vertical = s.whole("vertical") == 1;
    const double gap_px = s["gap"] * size, rings = s["rings"];
    const Rgba light = s.colour("light"), dark = s.colour("dark"), shadow = s.colour("shadow");
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // `across` runs over the boards, `along` down their length.
            const double along = vertical ? coord(y, size) : coord(x, size);
            const double across = vertical ? coord(x, size) : coord(y, size);
            const double bv = across * count;
            const int board = static_cast<int>(bv);
            const double t = bv - board;
            const double la = along * joints + n.hash(board, 0, 7);
            const int piece = static_cast<int>(std::floor(la));
            const double a = la - piece;
            // The hashed offset carries the last length over the texture's edge: with 2 joints and
            // an offset of 0.4, la runs from 0.4 to 2.4, and piece 2 wraps to 0 to match the start
            // of the board. The max avoids a modulo by zero when there are no joints.
            const double id = n.hash(board, piece % std::max(joints, 1), 3);

            // The coordinates stay in x, y order either way round; the frequencies swap instead,
            // many across the boards and few along them, which stretches the noise into grain.
            const double warp = vertical ? n.fbm2(across, along, count * 4, 2, 4)
                                         : n.fbm2(along, across, 2, count * 4, 4);
            // The id varies the number of lines: rings = 6 gives between 3.6 and 8.4 across a
            // board.
            const double ring =
                0.5 +
                0.5 * std::sin(6.2832 * (t * rings * (0.6 + 0.8 * id) + warp * 2.5 + id * 10));
            const double streak = vertical ? n.fbm2(across, along, count * 24, 4, 3)
                                           : n.fbm2(along, across, 4, count * 24, 3);
            // Cubing ring narrows the dark lines: 0.5 drops to 0.125 while 1 stays 1.
            double tone = 0.55 + s["variation"] * (id - 0.5) * 2 + 0.22 * streak -
                          s["grain"] * 0.45 * std::pow(ring, 3);
            if (s["wear"] > 0)
                tone += 0.25 * smooth(1 - s["wear"], 1.2 - s["wear"],
                                      0.5 + 0.5 * n.fbm(coord(x, size), coord(y, size), 6, 4));
            Rgba c = mix(dark, light, tone);

            // Shade towards each board's edges and ends, then cut the gaps.
            const double edge_px = std::min(t, 1 - t) * size / count;
            const double end_px = std::min(a, 1 - a) * size / std::max(joints, 1);
            // Without joints, a is constant along the board and end_px would shade it evenly; 1e9
            // leaves the decision to the sides.
            const double d = std::min(edge_px, joints > 0 ? end_px : 1e9);
            c = scale(c, 0.75 + 0.25 * smooth(gap_px, gap_px + 3, d));
            if (s.whole("nails") == 1 && joints > 0) {
                // The minimum folds both ends together, so one test places nails 0.03 * size from
                // each: 30.7 px at 1024. The offsets of 0.25 put them at a quarter and three
                // quarters of the board's width.
                const double nx = std::min(a, 1 - a) * size / joints - 0.03 * size,
                             ny = (t - 0.5) * size / count;
                for (double off : {-0.25, 0.25}) {
                    const double r = std::hypot(nx, ny - off * size / count);
                    if (r < 0.006 * size + 1)
                        c = mix(c, Rgba{0.12f, 0.11f, 0.1f, 1},
                                smooth(0.006 * size + 1, 0.006 * size, r));
                }
            }
            out.at(x, y) = mix(c, shadow, smooth(gap_px + 1, gap_px, d));
        }
}

}  // namespace

// joints may be 0, which is why the painter guards its divisions by it; count starts at 1 and has
// no such guard.
Pattern boards_pattern() {
    return {"boards",
            "boards with wood grain, cut into lengths; wall planks or floorboards",
            {number("count", 6, 1, 64, "boards across the texture"),
             number("joints", 1, 0, 16, "butt joints along each board"),
             number("vertical", 0, 0, 1, "1: boards run up and down"),
             number("gap", 0.004, 0, 0.05, "width of the gap between boards, of the texture"),
             number("rings", 6, 0, 40, "grain lines across a board"),
             number("grain", 0.5, 0, 1, "how dark the grain lines are"),
             number("variation", 0.15, 0, 0.5, "brightness change from board to board"),
             number("wear", 0, 0, 1, "pale worn patches"),
             number("nails", 0, 0, 1, "1: two nail heads at each board end"),
             colour("light", "#8a6142", "the wood's light tone"),
             colour("dark", "#4a2f1d", "the wood's dark tone"),
             colour("shadow", "#120a06", "the dark gap between boards")},
            paint_boards};
}

}  // namespace ld::tex
