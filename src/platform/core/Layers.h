#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace ld {

// The layers objects can be on. Files name layers; masks are sets of them.
namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;  // skipped by casts that use the default layers
inline constexpr int kUI = 5;
inline constexpr int kCount = 32;

// The layer's name, or "" when the layer has none.
std::string_view name(int layer);
std::optional<int> find(std::string_view name);
// Every layer but the one that casts ignore.
constexpr LayerMask default_raycast() { return LayerMask{~(1u << kIgnoreRaycast)}; }
}  // namespace layers

}  // namespace ld
