/*
 * Maps layer numbers 0 to 31 to names and back through one fixed table, in which a name's place is
 * its layer number, so "Water" is 4.
 */
#include "platform/core/Layers.h"

#include <array>

namespace ld::layers {

namespace {
// Fixed, so that masks written in files keep their meaning.
constexpr std::array<std::string_view, kCount> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
    "Player", "Hunter", "Interactable", "Item", "Ragdoll", "Trigger", "Weapon", "Projectile",
    "HandView", "Environment", "", "", "", "", "", "",
    "", "", "", "", "", "", "", ""};
}  // namespace

std::string_view name(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return kNames[static_cast<size_t>(layer)];
}

std::optional<int> find(std::string_view n) {
    // Slots without a name would otherwise match an empty search and be reported as a layer.
    if (n.empty()) return std::nullopt;
    for (int i = 0; i < kCount; ++i)
        if (kNames[static_cast<size_t>(i)] == n) return i;
    return std::nullopt;
}

}  // namespace ld::layers
