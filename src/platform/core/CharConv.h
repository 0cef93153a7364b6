#pragma once
// Reading a floating-point number from text as std::from_chars does, also where the C++ library
// has no floating-point from_chars (the web build's). Whole numbers use std::from_chars itself.
#include <charconv>

namespace ld {

std::from_chars_result from_chars(const char* first, const char* last, float& value);
std::from_chars_result from_chars(const char* first, const char* last, double& value);

namespace detail {
// The reading used where the library has none, kept apart so tests can hold it to the standard's:
// no leading spaces, no '+', no hexadecimal; the longest number at the start is read; the value
// is left alone when there is no number or it is out of range.
std::from_chars_result from_chars_by_strtod(const char* first, const char* last, float& value);
std::from_chars_result from_chars_by_strtod(const char* first, const char* last, double& value);
}  // namespace detail

}  // namespace ld
