/*
 * Answers three lookups over one small table that ties button names to a key and a pad button,
 * scanning it in order so that the first matching row wins. The pair F and Y stands outside the
 * table, because it serves the names that no row lists.
 */
#include "platform/input/ActionKeys.h"

#include <initializer_list>

namespace ld::action_keys {

namespace {
struct Family {
    std::initializer_list<std::string_view> names;
    std::string_view key;
    std::string_view pad;
};

// Keys sit around WASD so the left hand never leaves it.
const Family kFamilies[] = {
    {{"take"}, "E", "X"},
    {{"drop", "dropgasmask"}, "Q", "LB"},
    {{"crouch", "getup"}, "C", "B"},
    {{"bhit", "chit", "khit"}, "R", "RB"},
    {{"hide"}, "H", "DPadUp"},
    {{"trap"}, "T", "DPadDown"},
    {{"Jump"}, "Space", "A"},
    {{}, "Escape", "Start"},
};
constexpr std::string_view kDeviceKey = "F";
constexpr std::string_view kDevicePad = "Y";
}  // namespace

std::string_view key_for(std::string_view virtual_name) {
    if (virtual_name.empty()) return {};
    for (const Family& f : kFamilies)
        for (std::string_view n : f.names)
            if (n == virtual_name) return f.key;
    // Matching is exact, case included: "Jump" gives "Space", while "jump" would fall through to
    // "F".
    return kDeviceKey;
}

std::string_view key_for_pad_button(std::string_view pad_button) {
    if (pad_button == kDevicePad) return kDeviceKey;
    for (const Family& f : kFamilies)
        if (f.pad == pad_button) return f.key;
    return {};
}

std::string_view pad_button_for_key(std::string_view key) {
    if (key == kDeviceKey) return kDevicePad;
    for (const Family& f : kFamilies)
        if (f.key == key) return f.pad;
    return {};
}

}  // namespace ld::action_keys
