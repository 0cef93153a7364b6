// Where the C++ library has no floating-point from_chars (the web build's), numbers are read by
// strtod; it must read exactly what the standard's from_chars reads, as here on the desktop.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/CharConv.h"

namespace ld::test {
namespace {

template <class T>
void agrees(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    T want = T(-7), got = T(-7);  // a value from_chars leaves alone when it reads nothing
    const auto w = std::from_chars(first, last, want);
    const auto g = detail::from_chars_by_strtod(first, last, got);
    EXPECT_EQ(g.ec, w.ec) << '"' << text << '"';
    EXPECT_EQ(g.ptr - first, w.ptr - first) << '"' << text << '"';
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << '"' << text << '"';
    else
        EXPECT_EQ(got, want) << '"' << text << '"';
}

TEST(CharConv, ReadsFloatingPointTextAsTheStandardDoes) {
    // clang-format off
    const char* cases[] = {
        "0", "1.5", "-0.25", "42", "007", "1e3", "1E-3", "2.5e+2", ".5", "5.", "-.5e1",  // numbers
        "12abc", "1.2.3", "3 4", "1e", "1e+", "1ex", "0x10", "0.1f",                     // numbers, then more
        "inf", "-INF", "Infinity", "infinit", "nan", "-nan", "NaN(abc_1)", "nan(", "nan()",  // words
        "", "-", "+1", " 1", ".", "-.", "e5", "x",                                       // no number
        "3.4e39", "1e400", "-1e400",                                                     // too large
        "0.1", "0.30000000000000004", "123456789012345678901234567890", "1.17549435e-38",
    };
    // clang-format on
    for (const char* c : cases) {
        agrees<float>(c);
        agrees<double>(c);
    }
}

TEST(CharConv, TheEngineReadsFloatsWhateverTheLibrary) {
    float f = 0;
    const char text[] = "-12.75 rest";
    const auto r = from_chars(text, text + std::strlen(text), f);
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(r.ptr, text + 6);
    EXPECT_EQ(f, -12.75f);
}

}  // namespace
}  // namespace ld::test
