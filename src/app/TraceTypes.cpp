/*
 * Keeps one table of event type names and answers two questions from it: what the names are, and
 * whether a given name is among them. Both functions read the same table, so a name added there is
 * at once listed and accepted, with no count to update.
 */
#include "app/TraceTypes.h"

#include <algorithm>
#include <iterator>

namespace ld {

namespace {
// One a line, so that branches adding types merge without conflicts.
constexpr std::string_view kTypes[] = {
    "active",
    "ad",
    "agent_path",
    "agent_warp",
    "anim",
    "app",
    "award",
    "banner",
    "batBox",
    "body",
    "button",
    "cabinet",
    "call",
    "camera",
    "claim",
    "clock",
    "contact",
    "controller_hit",
    "costume",
    "crouch",
    "death",
    "deleteItem",
    "device",
    "door",
    "doorOpener",
    "drawer",
    "drop",
    "dropAlert",
    "enabled",
    "ending",
    "fade",
    "gas",
    "gasMask",
    "hide",
    "hunter",
    "hunterCapture",
    "hunterDestination",
    "hunterDown",
    "hunterHit",
    "hunterNoise",
    "hunterSight",
    "hunterSpeed",
    "hunterStep",
    "hunterTaunt",
    "hunterTrap",
    "hunterWakeUp",
    "info",
    "jump",
    "land",
    "loadout",
    "log",
    "nav_bake",
    "noise",
    "panel",
    "pause",
    "pointer_lock",
    "projectile",
    "prompt",
    "quality",
    "qualityLevel",
    "reset",
    "resolution",
    "restart",
    "reward",
    "scene",
    "sceneLoad",
    "script",
    "slider",
    "sound",
    "spawn",
    "startup",
    "store",
    "take",
    "tap",
    "text",
    "timeScale",
    "touch",
    "trap",
    "trigger",
    "weapon",
    "window",
    "zoom",
};
}  // namespace

// The span points into a constant table that lives as long as the program, so callers may keep it.
std::span<const std::string_view> trace_types() {
    return kTypes;
}

// Compares whole names with case: "hunterStep" is found, "hunterstep" is not. The search is linear
// and does not rely on the table's order.
bool is_trace_type(std::string_view type) {
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

}  // namespace ld
