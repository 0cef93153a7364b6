#include "app/TraceTypes.h"

#include <algorithm>
#include <array>

namespace ld {

namespace {
constexpr std::array<std::string_view, 80> kTypes = {
    "active", "ad", "agent_path", "agent_warp", "anim", "app", "award", "banner", "batBox", "body",
    "button", "cabinet", "call", "camera", "claim", "clock", "contact", "controller_hit", "costume",
    "crouch", "death", "deleteItem", "device", "door", "doorOpener", "drawer", "drop", "dropAlert",
    "enabled", "ending", "fade", "gas", "gasMask", "hide", "hunter", "hunterCapture",
    "hunterDestination", "hunterDown", "hunterHit", "hunterNoise", "hunterSight", "hunterSpeed",
    "hunterStep", "hunterTaunt", "hunterTrap", "hunterWakeUp", "info", "jump", "land", "loadout",
    "log", "nav_bake", "noise", "panel", "pause", "pointer_lock", "projectile", "prompt", "quality",
    "reset", "resolution", "restart", "reward", "scene", "sceneLoad", "script", "slider", "sound",
    "spawn", "store", "take", "tap", "text", "timeScale", "touch", "trap", "trigger", "weapon",
    "window", "zoom",
};
}  // namespace

std::span<const std::string_view> trace_types() {
    return kTypes;
}

bool is_trace_type(std::string_view type) {
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

}  // namespace ld
