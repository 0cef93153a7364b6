// ld_texgen: paints one texture (.tex) or interface sprite (.sprite) recipe to a PNG file, and
// optionally writes its manifest entry.
//   ld_texgen RECIPE OUT.png [--meta OUT.json]
//   ld_texgen --patterns      prints every texture pattern's settings as a Markdown table

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "Image.h"
#include "Pattern.h"
#include "RecipeReader.h"
#include "SpriteRecipe.h"
#include "TextureRecipe.h"

namespace {

// Reads the same settings tables that paint_texture checks recipes against, so the printed ranges
// are the ones a recipe is held to.
void print_patterns() {
    for (const ld::tex::Pattern& p : ld::tex::patterns()) {
        std::cout << "`pattern " << p.name << "`: " << p.help
                  << "\n\n| setting | default | range | meaning |\n|---|---|---|---|\n";
        for (const ld::tex::Setting& s : p.settings) {
            std::cout << "| `" << s.name << "` | ";
            if (s.is_colour) {
                // Room for '#', six hex digits and the terminator, which suits channels from 0 to
                // 1. Adding 0.5 before the cast rounds to the nearest step: 0.5 * 255 is 127.5,
                // which becomes 128 and prints as 80.
                char hex[8];
                std::snprintf(hex, sizeof hex, "#%02x%02x%02x",
                              static_cast<int>(s.colour.r * 255 + 0.5f),
                              static_cast<int>(s.colour.g * 255 + 0.5f),
                              static_cast<int>(s.colour.b * 255 + 0.5f));
                std::cout << "`" << hex << "` | colour";
            } else {
                std::cout << s.value << " | " << s.lo << " to " << s.hi;
            }
            std::cout << " | " << s.help << " |\n";
        }
        std::cout << "\n";
    }
}

}  // namespace

// Exits with 0 on success, 1 when the recipe is bad or an output cannot be written, and 2 on wrong
// arguments.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--patterns") {
        print_patterns();
        return 0;
    }
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--meta")) {
        std::cerr << "usage: ld_texgen RECIPE.tex|RECIPE.sprite OUT.png [--meta OUT.json]\n";
        return 2;
    }
    const std::filesystem::path recipe = argv[1];
    const std::string out = argv[2], meta = argc == 5 ? argv[4] : "";
    // Any other extension is read as a texture recipe.
    const bool sprite = recipe.extension() == ".sprite";
    try {
        const ld::tex::Image image = sprite ? ld::tex::draw_sprite(recipe.string())
                                            : ld::tex::paint_texture(recipe.string());
        // Through a temporary file, so a failed run never leaves a half-written picture.
        const std::string tmp = out + ".tmp";
        std::error_code ec;
        // The rename runs only after write_png succeeds, and the comma makes its error code the
        // value tested. The error_code overload reports failure here instead of throwing.
        if (!ld::tex::write_png(tmp, image, sprite) ||
            (std::filesystem::rename(tmp, out, ec), ec)) {
            std::cerr << out << ": error: cannot write the picture\n";
            return 1;
        }
        // The entry is written only once the picture is in place. Its name and file come from the
        // recipe's stem, not from OUT: ui/heart.sprite gives sprites/heart and sprites/heart.png
        // wherever the PNG was written.
        if (!meta.empty()) {
            const std::string folder = sprite ? "sprites/" : "textures/";
            const std::string name = recipe.stem().string();
            // ordered_json keeps the keys in the order listed here; plain json would sort them.
            const nlohmann::ordered_json entry = {{"name", folder + name},
                                                  {"kind", sprite ? "sprite" : "texture"},
                                                  {"file", folder + name + ".png"},
                                                  {"width", image.width()},
                                                  {"height", image.height()}};
            std::ofstream f(meta, std::ios::trunc);
            f << entry.dump() << "\n";
            // A file that could not be opened is caught here too, as the stream stays failed
            // through the write.
            if (!f) {
                std::cerr << meta << ": error: cannot write the manifest entry\n";
                return 1;
            }
        }
    } catch (const ld::recipe::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
