/*
 * Reads a recipe line by line into a size, a seed and pattern settings, then paints the image once
 * at the end. The pattern line has to come first, because its settings table decides which later
 * keywords are accepted and what range each number may have. A bad line therefore throws before
 * anything is painted.
 */
#include "TextureRecipe.h"

#include <filesystem>

#include "Pattern.h"
#include "RecipeReader.h"

namespace ld::tex {

Image paint_texture(const std::string& path) {
    std::vector<recipe::Line> lines = recipe::read_file(path);
    if (lines.empty() || lines.front().keyword() != "pattern")
        throw recipe::Error(path, lines.empty() ? 1 : lines.front().number(), "pattern",
                            "a texture recipe starts with its pattern");
    recipe::Line& first = lines.front();
    std::vector<std::string_view> names;
    for (const Pattern& p : patterns()) names.push_back(p.name);
    // The names were collected in the order of patterns(), so the index of the chosen name also
    // selects its pattern.
    const Pattern& pattern = patterns()[static_cast<std::size_t>(first.choice("pattern", names))];
    first.end();

    Settings settings(pattern.settings);
    int size = 512;
    // Without a seed line the noise depends on the file's name, less folder and extension, so
    // renaming a recipe can change its picture.
    std::uint64_t seed = recipe::hash_name(std::filesystem::path(path).stem().string());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        recipe::Line& l = lines[i];
        const std::string& k = l.keyword();
        if (k == "size") {
            size = l.integer("size", 16, 2048);
            // A power of two has a single bit set: 512 & 511 is 0, while 48 & 47 is 32 and is
            // refused.
            if (size & (size - 1)) l.fail("size", "a texture's size is a power of two");
        } else if (k == "seed") {
            seed = static_cast<std::uint64_t>(l.integer("seed", 0, 1 << 30));
        } else {
            const Setting* s = nullptr;
            for (const Setting& d : pattern.settings)
                if (d.name == k) s = &d;
            if (!s) {
                std::string known;
                for (const Setting& d : pattern.settings)
                    known += (known.empty() ? "" : ", ") + d.name;
                l.fail(k, "pattern " + pattern.name + " has no setting '" + k +
                              "' (it has: " + known + ")");
            }
            if (s->is_colour) {
                const std::string w = l.word(k);
                const std::optional<Rgba> c = parse_colour(w);
                if (!c) l.fail(k, "'" + w + "' is not a colour such as #a0522d");
                settings.set(k, *c);
            } else {
                settings.set(k, l.number(k, s->lo, s->hi));
            }
        }
        l.end();
    }
    Image out(size, size, Rgba{0, 0, 0, 1});
    pattern.paint(out, settings, TileNoise(seed));
    return out;
}

}  // namespace ld::tex
