#pragma once
// Reading the small values every file format of the game shares: numbers in fixed-size lists,
// rotations, colours, and a short echo of a bad value for messages.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace ld::json_values {

using Json = nlohmann::ordered_json;

// Exactly `n` numbers.
bool read_floats(const Json& v, float* out, size_t n);
// Euler angles in degrees [x, y, z] or a quaternion [x, y, z, w].
bool read_rotation(const Json& v, Quat& out);
// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] in 0..1.
bool read_color(const Json& v, Color& out);
// The value as written, shortened for a message.
std::string describe(const Json& v);

}  // namespace ld::json_values
