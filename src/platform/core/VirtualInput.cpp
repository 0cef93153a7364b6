/*
 * Button state is kept in two layers: press and release write what the devices report at any
 * moment, and begin_frame turns that into the held, down and up that readers see unchanged for a
 * whole frame. Axes have no such latch, so a value set is read at once. Suspension only masks the
 * reads.
 */
#include "platform/core/VirtualInput.h"

namespace ld {

const VirtualInput::Button* VirtualInput::find(std::string_view name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : &it->second;
}

VirtualInput::Button& VirtualInput::get(std::string_view name) {
    auto it = buttons_.find(name);
    // Only reports from devices add a name; reading an unknown one goes through find and leaves
    // the map as it was.
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Button{}).first;
    return it->second;
}

bool VirtualInput::button_down(std::string_view name) const {
    if (suspended_) return false;
    const Button* b = find(name);
    return b && b->down;
}

bool VirtualInput::button(std::string_view name) const {
    if (suspended_) return false;
    const Button* b = find(name);
    return b && b->held;
}

bool VirtualInput::button_up(std::string_view name) const {
    if (suspended_) return false;
    const Button* b = find(name);
    return b && b->up;
}

float VirtualInput::axis(std::string_view name) const {
    if (suspended_) return 0.0f;
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void VirtualInput::press(std::string_view name) {
    Button& b = get(name);
    // A repeated press without a release between is ignored, so a key that auto-repeats gives one
    // down.
    if (!b.physical) {
        b.physical = true;
        b.went_down = true;
    }
}

void VirtualInput::release(std::string_view name) { get(name).physical = false; }

void VirtualInput::set_axis(std::string_view name, float value) {
    auto it = axes_.find(name);
    if (it == axes_.end())
        axes_.emplace(std::string(name), value);
    else
        it->second = value;
}

void VirtualInput::release_all() {
    for (auto& [name, b] : buttons_) b.physical = false;
    for (auto& [name, v] : axes_) v = 0.0f;
}

void VirtualInput::begin_frame() {
    for (auto& [name, b] : buttons_) {
        // Taken before held is overwritten, since up is the step from held to not held. A tap
        // between frames gives held and down in the first frame, up in the second.
        const bool was_held = b.held;
        // A tap that went down and up since the last frame still holds for this one frame.
        b.held = b.physical || b.went_down;
        b.down = b.went_down;
        b.up = was_held && !b.held;
        b.went_down = false;
    }
}

}  // namespace ld
