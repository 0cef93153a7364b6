// The generators are deterministic: the same recipe gives the same bytes, run after run, and the
// same bytes the build put into the asset folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "AssetFiles.h"

namespace ld::test {
namespace {

struct Case {
    const char* tool;
    const char* recipe;  // under the recipe folder
    const char* asset;   // under the asset folder
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.recipe;
}

class SameRecipe : public testing::TestWithParam<Case> {};

TEST_P(SameRecipe, GivesTheSameBytesEveryRun) {
    const Case& c = GetParam();
    const std::string recipe = recipe_dir() + "/" + c.recipe;
    const std::string ext = std::filesystem::path(c.asset).extension().string();
    const ScratchDir scratch;
    const std::string a = scratch.path("a" + ext), b = scratch.path("b" + ext);
    for (const std::string& out : {a, b}) {
        const RunResult r = run(std::string(c.tool) + " " + recipe + " " + out);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::uint64_t built = hash_bytes(read_bytes(asset_dir() + "/" + c.asset));
    EXPECT_EQ(hash_bytes(read_bytes(a)), hash_bytes(read_bytes(b)));
    EXPECT_EQ(hash_bytes(read_bytes(a)), built)
        << "the build's " << c.asset << " differs from a fresh run";
}

INSTANTIATE_TEST_SUITE_P(
    Generators, SameRecipe,
    testing::Values(Case{LD_TEST_SFX_TOOL, "sfx/door.sfx", "sfx/door.wav"},
                    Case{LD_TEST_SFX_TOOL, "sfx/radioLoop.sfx", "sfx/radioLoop.wav"},
                    Case{LD_TEST_TEXGEN_TOOL, "textures/grass.tex", "textures/grass.png"},
                    Case{LD_TEST_TEXGEN_TOOL, "textures/sprites/card3.sprite",
                         "sprites/card3.png"}),
    [](const testing::TestParamInfo<Case>& i) {
        return std::filesystem::path(i.param.recipe).stem().string();
    });

}  // namespace
}  // namespace ld::test
