#include "platform/core/CharConv.h"

#include <cerrno>
#include <cstdlib>
#include <string>

// libstdc++ has had floating-point from_chars since GCC 11; libc++ 13 has none.
#if defined(_LIBCPP_VERSION)
#define LD_FLOAT_FROM_CHARS 0
#else
#define LD_FLOAT_FROM_CHARS 1
#endif

namespace ld {

namespace detail {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_word(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || lower(*p) != *word) return false;
    return true;
}

// The end of the longest number of the standard's general format at `first`, or `first`.
const char* number_end(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (starts_with_word(p, last, "infinity")) return p + 8;
    if (starts_with_word(p, last, "inf")) return p + 3;
    if (starts_with_word(p, last, "nan")) {
        p += 3;
        // nan(chars): only when the brackets close.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last &&
                   (is_digit(*q) || *q == '_' || (lower(*q) >= 'a' && lower(*q) <= 'z')))
                ++q;
            if (q != last && *q == ')') return q + 1;
        }
        return p;
    }
    const char* digits = p;
    while (p != last && is_digit(*p)) ++p;
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* frac = ++p;
        while (p != last && is_digit(*p)) ++p;
        any = any || p != frac;
    }
    if (!any) return first;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e != last && (*e == '+' || *e == '-')) ++e;
        const char* exp_digits = e;
        while (e != last && is_digit(*e)) ++e;
        if (e != exp_digits) p = e;
    }
    return p;
}

template <class T>
std::from_chars_result read(const char* first, const char* last, T& value) {
    const char* end = number_end(first, last);
    if (end == first) return {first, std::errc::invalid_argument};
    // strtod reads up to a terminator, so the number is read from a copy of itself alone. The C
    // locale is in force: the game never changes it.
    const std::string text(first, end);
    errno = 0;
    char* stop = nullptr;
    const T v = [&] {
        if constexpr (sizeof(T) == sizeof(float))
            return std::strtof(text.c_str(), &stop);
        else
            return std::strtod(text.c_str(), &stop);
    }();
    if (stop != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {end, std::errc::result_out_of_range};
    value = v;
    return {end, std::errc()};
}

}  // namespace

std::from_chars_result from_chars_by_strtod(const char* first, const char* last, float& value) {
    return read(first, last, value);
}

std::from_chars_result from_chars_by_strtod(const char* first, const char* last, double& value) {
    return read(first, last, value);
}

}  // namespace detail

std::from_chars_result from_chars(const char* first, const char* last, float& value) {
#if LD_FLOAT_FROM_CHARS
    return std::from_chars(first, last, value);
#else
    return detail::from_chars_by_strtod(first, last, value);
#endif
}

std::from_chars_result from_chars(const char* first, const char* last, double& value) {
#if LD_FLOAT_FROM_CHARS
    return std::from_chars(first, last, value);
#else
    return detail::from_chars_by_strtod(first, last, value);
#endif
}

}  // namespace ld
