#pragma once
// A fuzz target: a function that takes any bytes and must neither crash, hang nor leak.
//
//     LD_FUZZ_TARGET(store) { Store::parse(std::string_view(..., size), ...); }
//
// The fuzz build (the `fuzz` preset) makes each target a libFuzzer program; the test suite runs
// every target on each input kept under tests/fuzz/regressions/<name>/.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace ld::fuzz {

using Target = void (*)(const uint8_t* data, size_t size);
struct Entry {
    const char* name;
    Target run;
};
int add_target(const char* name, Target run);
const std::vector<Entry>& targets();
void PrintTo(const Entry& e, std::ostream* os);

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace ld::fuzz

#ifdef LD_FUZZER
#define LD_FUZZ_TARGET(NAME)                                                         \
    static void ld_fuzz_##NAME(const uint8_t* data, size_t size);                     \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {         \
        ld_fuzz_##NAME(data, size);                                                   \
        return 0;                                                                     \
    }                                                                                 \
    static void ld_fuzz_##NAME([[maybe_unused]] const uint8_t* data, [[maybe_unused]] size_t size)
#else
#define LD_FUZZ_TARGET(NAME)                                                         \
    static void ld_fuzz_##NAME(const uint8_t* data, size_t size);                     \
    [[maybe_unused]] static const int ld_fuzz_reg_##NAME =                            \
        ::ld::fuzz::add_target(#NAME, &ld_fuzz_##NAME);                               \
    static void ld_fuzz_##NAME([[maybe_unused]] const uint8_t* data, [[maybe_unused]] size_t size)
#endif
