/*
 * Draws a sprite by carrying out a text recipe line by line. draw_sprite reads the file and run
 * hands each line to run_line, which picks a branch by keyword, reads the positional values, then
 * the options, and for a shape passes a distance function with its bounds to Canvas::draw. Lines
 * share one canvas, so later ones paint over earlier ones, and an included fragment continues on
 * the same canvas. The size line creates that canvas, so it must come before anything that draws.
 * Mistakes are reported through Line::fail, and the code after such a call relies on it not
 * returning.
 */
#include "SpriteRecipe.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "Marks.h"
#include "Noise.h"
#include "RecipeReader.h"
#include "Shapes.h"

namespace ld::tex {
namespace {

using recipe::Line;

// How a shape is painted, read from the options after its coordinates.
struct Paint {
    // Optional, so that draw can tell a colour left out from one that is fully transparent.
    std::optional<Rgba> fill, stroke, shade;
    double width = 0;  // stroke width, units
    double soft = 0;   // extra edge softness, units
    bool erase = false;
};

Rgba colour(Line& l, std::string_view field) {
    const std::string w = l.word(field);
    const std::optional<Rgba> c = parse_colour(w);
    if (!c) l.fail(field, "'" + w + "' is not a colour such as #fff, #a0522d or #00000080");
    return *c;
}

// A unit is a hundredth of the width on both axes, so a 64 by 128 canvas measures 100 by 200 units
// and a recipe scales with its size.
class Canvas {
public:
    Canvas(int w, int h) : image(w, h), unit(w / 100.0) {}

    Image image;
    double unit;

    Vec at(double x, double y) const { return {x * unit, y * unit}; }

    // Erasing takes precedence over any colours. Otherwise fill and stroke each get a mask of
    // their own, the stroke second so that it lies over the fill's edge. strokes_only marks shapes
    // such as lines, whose distance has no inside to fill.
    void draw(Line& l, const Distance& d, Bounds b, const Paint& p, bool strokes_only) {
        // One pixel of softness remains at soft 0 to smooth the edge; soft 2 on a 256 px canvas
        // gives 1 + 2 * 2.56 = 6.12 px.
        const double soft = 1 + p.soft * unit;
        if (p.erase) {
            Mask m(image.width(), image.height());
            m.add(d, b, p.width * unit, soft);
            ld::tex::erase(image, m);
            return;
        }
        if (!p.fill && !p.stroke) l.fail("paint", "the shape needs a fill, a stroke or erase");
        if (p.fill) {
            if (strokes_only) l.fail("fill", "this shape is a line: give it a stroke and a width");
            Mask m(image.width(), image.height());
            m.add(d, b, 0, soft);
            paint(image, m, *p.fill, p.shade ? &*p.shade : nullptr);
        }
        if (p.stroke) {
            if (p.width <= 0) l.fail("width", "a stroke needs a width");
            Mask m(image.width(), image.height());
            m.add(d, b, p.width * unit, soft);
            paint(image, m, *p.stroke);
        }
    }
};

// Reads the paint options; `extra` reads the options of the shape itself.
template <class Extra>
Paint read_paint(Line& l, Extra&& extra) {
    Paint p;
    // The shared names are tested first, so a shape's own option cannot reuse one of them; false
    // from extra means that neither side knows the word.
    l.options([&](const std::string& n, Line& v) {
        if (n == "fill")
            p.fill = colour(v, "fill");
        else if (n == "stroke")
            p.stroke = colour(v, "stroke");
        else if (n == "shade")
            p.shade = colour(v, "shade");
        else if (n == "width")
            p.width = v.number("width", 0, 100);
        else if (n == "soft")
            p.soft = v.number("soft", 0, 50);
        else if (n == "erase")
            p.erase = true;
        else
            return extra(n, v);
        return true;
    });
    return p;
}
Paint read_paint(Line& l) {
    return read_paint(l, [](const std::string&, Line&) { return false; });
}

// `seed N` and `count N` options of the scattered shapes.
auto seed_and_count(std::uint64_t& seed, int& count) {
    // Captures references, so the variables must outlive the parsing; without the options they
    // keep the defaults set by the caller.
    return [&seed, &count](const std::string& n, Line& v) {
        if (n == "seed")
            seed = static_cast<std::uint64_t>(v.integer("seed", 0, 1 << 30));
        else if (n == "count")
            count = v.integer("count", 0, 500);
        else
            return false;
        return true;
    };
}

// Reads coordinates until the first option word.
std::vector<double> read_points(Line& l) {
    std::vector<double> v;
    // A letter ends the list, as a number starts with a digit, sign or point. The cast matters
    // because isalpha is undefined for negative char values.
    while (!l.done() && !std::isalpha(static_cast<unsigned char>(l.peek()[0])))
        v.push_back(l.number("point"));
    if (v.size() < 4 || v.size() % 2) l.fail("point", "expected pairs of x y coordinates");
    return v;
}

void grain(Canvas& c, double amount, std::uint64_t seed) {
    TileNoise n(seed);
    for (int y = 0; y < c.image.height(); ++y)
        for (int x = 0; x < c.image.width(); ++x) {
            const double u = (x + 0.5) / c.image.width(), v = (y + 0.5) / c.image.height();
            // The weights add up to 1, so amount is about the largest change either way: 0.6 goes
            // to soft patches, 0.4 to per-pixel speckle.
            const double k = 1 + amount * (0.6 * n.fbm(u, v, 16, 3) + 0.4 * (n.hash(x, y) * 2 - 1));
            c.image.at(x, y) = scale(c.image.at(x, y), k);
        }
}

void vignette(Canvas& c, Rgba colour, double inner, double outer) {
    const double cx = c.image.width() / 2.0, cy = c.image.height() / 2.0;
    for (int y = 0; y < c.image.height(); ++y)
        for (int x = 0; x < c.image.width(); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / c.unit;
            // Up to inner nothing is tinted, from outer on the tint is full. The 1e-6 floor avoids
            // dividing by zero when both are equal, which gives a hard edge.
            double t = std::clamp((d - inner) / std::max(outer - inner, 1e-6), 0.0, 1.0);
            t = t * t * (3 - 2 * t);
            c.image.blend(x, y, colour, t);
        }
}

// Declared early because an include makes run_line call run again.
void run(const std::vector<Line>& lines, std::unique_ptr<Canvas>& canvas,
         const std::filesystem::path& dir, int depth);

void run_line(Line& l, std::unique_ptr<Canvas>& canvas, const std::filesystem::path& dir,
              int depth) {
    const std::string& k = l.keyword();
    if (k == "size") {
        if (canvas) l.fail("size", "the size is set once, before any shape");
        const int w = l.integer("width", 8, 2048);
        const int h = l.done() ? w : l.integer("height", 8, 2048);
        l.end();
        canvas = std::make_unique<Canvas>(w, h);
        return;
    }
    if (k == "include") {
        const std::string name = l.word("file");
        l.end();
        if (name.empty() || name[0] != '_' || name.find('/') != std::string::npos)
            l.fail("file", "only fragments beside the recipe, named _NAME.sprite, can be included");
        // Stops a fragment that includes itself: the recipe runs at depth 0 and includes work up
        // to depth 4, so five levels fit and a sixth fails.
        if (depth > 4) l.fail("file", "fragments are included too deeply");
        const std::filesystem::path p = dir / name;
        if (!std::filesystem::exists(p)) l.fail("file", "no fragment " + p.string());
        run(recipe::read_file(p.string()), canvas, dir, depth + 1);
        return;
    }
    // Comes after the include branch so that a fragment may itself set the size.
    if (!canvas) l.fail(k, "the recipe must start with its size");
    Canvas& c = *canvas;
    const double u = c.unit;
    if (k == "circle") {
        // The declarators are evaluated left to right and each call consumes a word, so their
        // order is the order in the recipe.
        const double x = l.number("x"), y = l.number("y"), r = l.number("r", 0, 1000);
        const Paint p = read_paint(l);
        c.draw(l, circle(c.at(x, y), r * u), {(x - r) * u, (y - r) * u, (x + r) * u, (y + r) * u},
               p, false);
    } else if (k == "ellipse") {
        const double x = l.number("x"), y = l.number("y");
        const double rx = l.number("rx", 0.01, 1000), ry = l.number("ry", 0.01, 1000);
        const Paint p = read_paint(l);
        c.draw(l, ellipse(c.at(x, y), rx * u, ry * u),
               {(x - rx) * u, (y - ry) * u, (x + rx) * u, (y + ry) * u}, p, false);
    } else if (k == "rect") {
        const double x = l.number("x"), y = l.number("y");
        const double w = l.number("w", 0, 1000), h = l.number("h", 0, 1000);
        double radius = 0, turn = 0;
        const Paint p = read_paint(l, [&](const std::string& n, Line& v) {
            if (n == "radius")
                radius = v.number("radius", 0, 500);
            else if (n == "turn")
                turn = v.number("turn", -360, 360);
            else
                return false;
            return true;
        });
        // Half the diagonal reaches the corners at any turn: w = 30 and h = 40 give 25.
        const double e = std::hypot(w, h) / 2;
        // The radius is capped at half the shorter side because box shrinks its half sizes by it:
        // a 10 by 4 rect with radius 5 gets 2.
        c.draw(
            l,
            box(c.at(x, y), {w / 2 * u, h / 2 * u}, std::min(radius, std::min(w, h) / 2) * u, turn),
            {(x - e) * u, (y - e) * u, (x + e) * u, (y + e) * u}, p, false);
    } else if (k == "line" || k == "path" || k == "poly") {
        const std::vector<double> v = read_points(l);
        if (k == "line" && v.size() != 4) l.fail("point", "a line has two points");
        if (k == "poly" && v.size() < 6) l.fail("point", "a polygon has at least three points");
        const Paint p = read_paint(l);
        std::vector<Vec> pts;
        Bounds b{1e9, 1e9, -1e9, -1e9};
        for (std::size_t i = 0; i < v.size(); i += 2) {
            pts.push_back(c.at(v[i], v[i + 1]));
            b = {std::min(b.x0, pts.back().x), std::min(b.y0, pts.back().y),
                 std::max(b.x1, pts.back().x), std::max(b.y1, pts.back().y)};
        }
        if (k == "poly") {
            c.draw(l, polygon(pts), b, p, false);
        } else {
            std::vector<Distance> segs;
            for (std::size_t i = 1; i < pts.size(); ++i)
                segs.push_back(segment(pts[i - 1], pts[i]));
            // Takes the nearest segment, so a path's pieces join into one stroke. segs is captured
            // by copy, which keeps the closure independent of this scope.
            const Distance d = [segs](Vec q) {
                double m = 1e9;
                for (const Distance& s : segs) m = std::min(m, s(q));
                return m;
            };
            c.draw(l, d, b, p, true);
        }
    } else if (k == "arc") {
        const double x = l.number("x"), y = l.number("y"), r = l.number("r", 0, 1000);
        const double from = l.number("from", -720, 720), to = l.number("to", -720, 720);
        if (to <= from) l.fail("to", "the arc must end after it starts (clockwise, in degrees)");
        const Paint p = read_paint(l);
        c.draw(l, arc(c.at(x, y), r * u, from, to),
               {(x - r) * u, (y - r) * u, (x + r) * u, (y + r) * u}, p, true);
    } else if (k == "digits") {
        const std::string text = l.word("text");
        if (!is_digits(text)) l.fail("text", "'" + text + "' is not made of digits");
        const double x = l.number("x"), y = l.number("y"), h = l.number("height", 1, 1000);
        const Paint p = read_paint(l);
        // b starts zeroed and is handed to digits before draw uses it, so the two calls must keep
        // this order.
        Bounds b{};
        const Distance d = digits(text, c.at(x, y), h * u, b);
        c.draw(l, d, b, p, true);
    } else if (k == "splatter") {
        const double x = l.number("x"), y = l.number("y"), r = l.number("r", 0.1, 1000);
        std::uint64_t seed = 1;
        int count = 12;
        // Must run before splatter is called, because this is where the recipe's seed and count
        // are stored.
        const Paint p = read_paint(l, seed_and_count(seed, count));
        Bounds b{};
        const Distance d = splatter(c.at(x, y), r * u, count, seed, b);
        c.draw(l, d, b, p, false);
    } else if (k == "drips") {
        const double x = l.number("x"), y = l.number("y"), spread = l.number("spread", 0, 1000);
        // This width is read by position and belongs to the drips; the width option in Paint still
        // applies to a stroke.
        const double w = l.number("width", 0.05, 100), len = l.number("length", 0, 1000);
        std::uint64_t seed = 1;
        int count = 8;
        const Paint p = read_paint(l, seed_and_count(seed, count));
        Bounds b{};
        const Distance d = drips(x * u, y * u, spread * u, w * u, len * u, count, seed, b);
        c.draw(l, d, b, p, false);
    } else if (k == "vignette") {
        const Rgba col = colour(l, "colour");
        const double inner = l.number("inner", 0, 500), outer = l.number("outer", 0, 500);
        l.end();
        vignette(c, col, inner, outer);
    } else if (k == "grain") {
        const double amount = l.number("amount", 0, 1);
        std::uint64_t seed = 1;
        l.options([&](const std::string& n, Line& v) {
            if (n != "seed") return false;
            seed = static_cast<std::uint64_t>(v.integer("seed", 0, 1 << 30));
            return true;
        });
        grain(c, amount, seed);
    } else {
        l.fail(k, "unknown shape '" + k + "'");
    }
}

void run(const std::vector<Line>& lines, std::unique_ptr<Canvas>& canvas,
         const std::filesystem::path& dir, int depth) {
    // Copies each line because reading it consumes its words and the list is const.
    for (Line l : lines) run_line(l, canvas, dir, depth);
}

}  // namespace

Image draw_sprite(const std::string& path) {
    const std::vector<Line> lines = recipe::read_file(path);
    std::unique_ptr<Canvas> canvas;
    run(lines, canvas, std::filesystem::path(path).parent_path(), 0);
    if (!canvas)
        throw recipe::Error(path, lines.empty() ? 1 : lines.back().number(), "size",
                            "the recipe gives no size");
    // The image is a member, not a local, so without the move it would be copied.
    return std::move(canvas->image);
}

}  // namespace ld::tex
