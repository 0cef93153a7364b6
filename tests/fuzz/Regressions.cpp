// Every input a fuzzer ever found a fault with stays under regressions/<target>/ and is run here
// by the normal suite, so that the fault cannot come back unseen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "fuzz/FuzzTarget.h"

namespace ld::fuzz {

namespace {
std::vector<Entry>& registry() {
    static std::vector<Entry> r;
    return r;
}
}  // namespace

int add_target(const char* name, Target run) {
    registry().push_back({name, run});
    return static_cast<int>(registry().size());
}
const std::vector<Entry>& targets() { return registry(); }
// Names the target in test output.
void PrintTo(const Entry& e, std::ostream* os) { *os << e.name; }

namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = LD_FUZZ_REGRESSION_DIR;

class KeptInputs : public ::testing::TestWithParam<Entry> {};

TEST_P(KeptInputs, RunCleanThroughTheirTarget) {
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(kRegressions / GetParam().name, ec)) {
        std::ifstream in(f.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        SCOPED_TRACE(f.path().string());
        GetParam().run(bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, KeptInputs, ::testing::ValuesIn(targets()),
                         [](const ::testing::TestParamInfo<Entry>& info) { return std::string(info.param.name); });

TEST(FuzzRegressions, EachFolderBelongsToATarget) {
    std::set<std::string> names;
    for (const Entry& t : targets()) names.insert(t.name);
    for (const auto& d : fs::directory_iterator(kRegressions))
        EXPECT_TRUE(names.count(d.path().filename().string())) << d.path() << " names no fuzz target";
}

}  // namespace
}  // namespace ld::fuzz
