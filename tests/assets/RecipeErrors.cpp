// A broken recipe is reported with its file, its line and the field at fault, and a generator
// given one fails without leaving an asset behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AssetFiles.h"
#include "ClipRecipe.h"
#include "RecipeReader.h"
#include "SpriteRecipe.h"
#include "TextureRecipe.h"

namespace ld::test {
namespace {

// Feeds deliberately broken recipes to the sound, texture and sprite loaders and checks where the
// resulting error points. Each table row pairs a text with the line and field the error must name,
// and expect_error runs the loader and compares. Sound text is parsed straight from memory, while
// texture and sprite text first goes through a file in a scratch directory. The last test runs the
// generator programs themselves and checks exit status, message and the absence of output.
struct Broken {
    const char* what;
    const char* text;
    int line;
    const char* field;
};

std::string write_file(const ScratchDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.path(name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a loader opens it. Truncating lets successive cases reuse one name.
    std::ofstream(path, std::ios::trunc) << text;
    return path;
}

template <class F>
void expect_error(const Broken& b, F&& load) {
    SCOPED_TRACE(b.what);
    try {
        // Must throw: returning normally reaches the failure below. Only recipe::Error is caught,
        // so an exception of another type leaves this function and is not taken for a proper
        // report.
        load();
        ADD_FAILURE() << "accepted: " << b.text;
    } catch (const recipe::Error& e) {
        EXPECT_EQ(e.line(), b.line) << e.what();
        EXPECT_EQ(e.field(), b.field) << e.what();
        EXPECT_NE(std::string(e.what()).find(e.file() + ":" + std::to_string(b.line) + ":"),
                  std::string::npos);
    }
}

const char* kGoodHead = "category effects\nlength 1\n";

TEST(RecipeErrors, SoundRecipesNameTheLineAndField) {
    const std::string head = kGoodHead;
    const Broken cases[] = {
        {"misspelt setting", "category effects\nlenght 1\n", 2, "lenght"},
        {"not a number", "category effects\nlength one\n", 2, "length"},
        {"out of range", "category effects\nlength 99\n", 2, "length"},
        {"layer before length", "category effects\nlayer a\nlength 1\n", 2, "length"},
        {"no category", "length 1\nlayer a\n  source sine\n", 3, "category"},
        {"no layer", "category effects\nlength 1\n", 2, "layer"},
        {"unknown wave", "category effects\nlength 1\nlayer a\n  source sawtooth\n", 4, "wave"},
        {"unknown layer setting", "category effects\nlength 1\nlayer a\n  colour red\n", 4,
         "colour"},
        {"unknown option", "category effects\nlength 1\nlayer a\n  filter lowpass 500 qq 2\n", 4,
         "qq"},
        {"bad note", "category effects\nlength 1\nlayer a\n  notes c4 h4\n", 4, "note"},
        {"starts after the end", "category effects\nlength 1\nlayer a\n  at 1\n", 4, "at"},
        {"missing value", "category effects\nlength 1\nlayer a\n  env attack\n", 4, "attack"},
        {"words left over", "category effects\nlength 1\nlayer a\n  gain 3 dB\n", 4, "dB"},
        {"loop not a loop", "category loops\nlength 1\nlayer a\n", 3, "use"},
        {"loudness offset without a reason", "category effects\nlength 1\nloudness -3\nlayer a\n",
         3, "loudness"},
        {"comment hides nothing", "category effects # ok\nlength 1 # ok\nlayer a\n  pitch 9x\n", 4,
         "pitch"},
    };
    // The second argument is only a name for the messages; no such file is written.
    for (const Broken& b : cases) expect_error(b, [&] { sfx::parse_clip(b.text, "broken.sfx"); });
}

TEST(RecipeErrors, TextureRecipesNameTheLineAndSetting) {
    // The field is the setting's name even when its value is at fault, so the colour #ggg is
    // reported under "tile".
    const Broken cases[] = {
        {"no pattern first", "size 256\npattern tiles\n", 1, "pattern"},
        {"unknown pattern", "pattern marble\n", 1, "pattern"},
        {"setting of another pattern", "pattern tiles\nsize 256\nrings 4\n", 3, "rings"},
        {"bad colour", "pattern tiles\ntile #ggg\n", 2, "tile"},
        {"size not a power of two", "pattern tiles\nsize 300\n", 2, "size"},
        {"out of range", "pattern tiles\ncount 0\n", 2, "count"},
    };
    const ScratchDir scratch;
    for (const Broken& b : cases)
        expect_error(b, [&] { tex::paint_texture(write_file(scratch, "broken.tex", b.text)); });
}

TEST(RecipeErrors, SpriteRecipesNameTheLineAndFieldAlsoInsideAFragment) {
    // Some expected fields, such as "paint", "width" and "point", do not occur in the recipe text:
    // they name the part that is missing or incomplete.
    const Broken cases[] = {
        {"shape before size", "circle 50 50 10 fill #fff\n", 1, "circle"},
        {"unknown shape", "size 32\nstar 50 50 10 fill #fff\n", 2, "star"},
        {"no paint", "size 32\ncircle 50 50 10\n", 2, "paint"},
        {"a line filled", "size 32\nline 0 0 10 10 fill #fff\n", 2, "fill"},
        {"stroke without width", "size 32\ncircle 50 50 10 stroke #fff\n", 2, "width"},
        {"odd coordinates", "size 32\npoly 0 0 10 10 20\n", 2, "point"},
        {"missing fragment", "size 32\ninclude _nothing_here.sprite\n", 2, "file"},
    };
    const ScratchDir scratch;
    for (const Broken& b : cases)
        expect_error(b, [&] { tex::draw_sprite(write_file(scratch, "broken.sprite", b.text)); });

    // A fault in an included fragment points into the fragment, not at the include.
    const std::filesystem::path dir = scratch.path("fragments");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "_broken_part.sprite", std::ios::trunc)
        << "size 32\n\ncircle 50 50 x fill #fff\n";
    std::ofstream(dir / "uses_part.sprite", std::ios::trunc)
        << "# a sprite\ninclude _broken_part.sprite\n";
    const std::string sprite = (dir / "uses_part.sprite").string();
    try {
        tex::draw_sprite(sprite);
        ADD_FAILURE() << "accepted a broken fragment";
    } catch (const recipe::Error& e) {
        // Compares the file name alone, so the way the directory is spelt in the error does not
        // matter.
        EXPECT_EQ(std::filesystem::path(e.file()).filename(), "_broken_part.sprite");
        EXPECT_EQ(e.line(), 3);
        // The field name expected for the circle's third value, where the text has "x".
        EXPECT_EQ(e.field(), "r");
    }
}

TEST(RecipeErrors, AGeneratorGivenABrokenRecipeFailsNamingItAndWritesNothing) {
    struct ToolCase {
        const char* tool;
        const char* name;
        const char* text;
        const char* expected;
    };
    // The expected text is what follows the recipe's path in the message, starting with the line
    // number. One program handles both the texture and the sprite case.
    const ToolCase cases[] = {
        {LD_TEST_SFX_TOOL, "broken_clip.sfx",
         "category effects\nlength 1\nlayer a\n  source sine\n  pitch x\n", ":5: error: 'pitch'"},
        {LD_TEST_TEXGEN_TOOL, "broken_tex.tex", "pattern boards\ncount 4\nshadow black\n",
         ":3: error: 'shadow'"},
        {LD_TEST_TEXGEN_TOOL, "broken_sprite.sprite",
         "size 64\ncircle 50 50 10 fill #fff\nring 1 2 3\n", ":3: error: 'ring'"},
    };
    const ScratchDir scratch;
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string recipe = write_file(scratch, c.name, c.text);
        // The output name contains the case's own name, so a file left by one case cannot be
        // mistaken for the output of another.
        const std::string out = scratch.path(std::string(c.name) + ".out");
        const RunResult r = run(std::string(c.tool) + " " + recipe + " " + out);
        // Exactly 1 is asked for, not just any failing status.
        EXPECT_EQ(r.status, 1);
        // Joining path and expected text checks that they stand directly together, as in
        // "broken_tex.tex:3: error: 'shadow'".
        EXPECT_NE(r.err.find(recipe + c.expected), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace ld::test
