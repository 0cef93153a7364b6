#include "app/TraceTypes.h"

#include <algorithm>
#include <array>

namespace ld {

namespace {
constexpr std::array<std::string_view, 39> kTypes = {
    "active", "agent_path", "agent_warp", "anim", "batBox", "body", "button", "cabinet", "camera",
    "contact", "controller_hit", "crouch", "deleteItem", "device", "door", "doorOpener", "drawer",
    "drop", "dropAlert", "enabled", "jump", "land", "log", "nav_bake", "noise", "pointer_lock",
    "prompt", "reset", "resolution", "scene", "script", "slider", "sound", "take", "text", "touch",
    "trigger", "window", "zoom",
};
}  // namespace

std::span<const std::string_view> trace_types() {
    return kTypes;
}

bool is_trace_type(std::string_view type) {
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

}  // namespace ld
