#pragma once
// Reading the JSON files of the game and the small values every file format shares: numbers that
// must fit where they go, numbers in fixed-size lists, rotations, colours, and a short echo of a
// bad value for messages. Each read checks type and range first and reports a misfit by its
// result, so no value in a file can throw out of a loader.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"

namespace ld {

// Deeper nesting than any file of ours needs; it keeps the copy, merge and echo of a value (all
// recursive) far from the end of the stack.
constexpr int kMaxJsonDepth = 100;

// JSON text, `//` and `/* */` comments allowed. A syntax error or a number beyond the range of a
// double is reported with its line and column, nesting deeper than kMaxJsonDepth as such.
bool parse_json_text(std::string_view text, nlohmann::ordered_json& out, std::string& error,
                     bool comments = true);
// The same for a file; the error starts with the path.
bool read_json_file(const std::string& path, nlohmann::ordered_json& out, std::string& error);

namespace json_values {

using Json = nlohmann::ordered_json;

// A number that fits a float.
bool read_float(const Json& v, float& out);
// A whole number (1 or 1.0) that fits an int.
bool read_int(const Json& v, int& out);
// Exactly `n` numbers that fit floats.
bool read_floats(const Json& v, float* out, size_t n);
// Euler angles in degrees [x, y, z] or a quaternion [x, y, z, w].
bool read_rotation(const Json& v, Quat& out);
// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] in 0..1.
bool read_color(const Json& v, Color& out);

// The value under `key` when `object` is an object that has it, else none.
const Json* find(const Json& object, std::string_view key);
// The text under `key`, or `fallback` when it is missing or not text (for matching entries by
// name or type; whoever reads the entry itself reports a wrong type).
std::string text_or(const Json& object, std::string_view key, const std::string& fallback = {});

// The value as written, shortened for a message.
std::string describe(const Json& v);

}  // namespace json_values
}  // namespace ld
