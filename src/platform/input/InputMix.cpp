/*
 * Lets several sources share one virtual button, key or axis. Buttons and keys work on edges: the
 * input layer is pressed when the first source takes hold and released when the last one lets go,
 * with the list of holders kept in between. Axes are rebuilt each frame by begin_frame, then
 * add_axis per source, then apply, which writes the sums to the controls layer.
 */
#include "platform/input/InputMix.h"

#include <algorithm>

#include "platform/core/Input.h"

namespace ld {

VirtualInput& InputMix::layer_of(Input& input, Layer layer) {
    switch (layer) {
        case Layer::CrossPlatform:
            return input.cross_platform();
        case Layer::Keys:
            return input.keys();
        case Layer::Controls:
            break;
    }
    return input.controls();
}

void InputMix::hold(Input& input, Layer layer, std::string_view name, std::string_view source) {
    auto it = std::find_if(holds_.begin(), holds_.end(),
                           [&](const Hold& h) { return h.layer == layer && h.name == name; });
    if (it == holds_.end()) {
        holds_.push_back(Hold{layer, std::string(name), {std::string(source)}});
        layer_of(input, layer).press(name);
        return;
    }
    // A source is listed once however often it repeats its hold, so a single let_go from it is
    // enough.
    if (std::find(it->sources.begin(), it->sources.end(), source) == it->sources.end())
        it->sources.emplace_back(source);
}

void InputMix::let_go(Input& input, Layer layer, std::string_view name, std::string_view source) {
    auto it = std::find_if(holds_.begin(), holds_.end(),
                           [&](const Hold& h) { return h.layer == layer && h.name == name; });
    // A name nobody holds sends no release, so letting go twice is harmless to the layer.
    if (it == holds_.end()) return;
    std::erase(it->sources, source);
    if (!it->sources.empty()) return;
    holds_.erase(it);
    layer_of(input, layer).release(name);
}

void InputMix::hold_button(Input& input, std::string_view name, std::string_view source) {
    hold(input, Input::is_cross_platform_button(name) ? Layer::CrossPlatform : Layer::Controls, name, source);
}

void InputMix::let_go_button(Input& input, std::string_view name, std::string_view source) {
    // The layer must be picked by the same test as in hold_button, or the entry would not be found
    // and the button would stay held.
    let_go(input, Input::is_cross_platform_button(name) ? Layer::CrossPlatform : Layer::Controls, name,
           source);
}

void InputMix::hold_key(Input& input, std::string_view name, std::string_view source) {
    hold(input, Layer::Keys, name, source);
}

void InputMix::let_go_key(Input& input, std::string_view name, std::string_view source) {
    let_go(input, Layer::Keys, name, source);
}

bool InputMix::holds(Layer layer, std::string_view name) const {
    return std::any_of(holds_.begin(), holds_.end(),
                       [&](const Hold& h) { return h.layer == layer && h.name == name; });
}

void InputMix::begin_frame() {
    // Keep the old names before the sums go: apply needs them to zero an axis that lost its last
    // contributor.
    last_frame_axes_.clear();
    for (const Sum& s : sums_) last_frame_axes_.push_back(s.name);
    sums_.clear();
}

void InputMix::add_axis(std::string_view name, float value, bool bounded) {
    auto it = std::find_if(sums_.begin(), sums_.end(), [&](const Sum& s) { return s.name == name; });
    if (it == sums_.end()) {
        sums_.push_back(Sum{std::string(name), value, bounded});
        return;
    }
    it->value += value;
    // One unbounded source lifts the limit for the whole sum: bounded 1 + 1 is written as 1,
    // bounded 1 plus unbounded 3 as 4.
    it->bounded = it->bounded && bounded;
}

void InputMix::apply(Input& input) {
    VirtualInput& controls = input.controls();
    for (const Sum& s : sums_)
        controls.set_axis(s.name, s.bounded ? std::clamp(s.value, -1.0f, 1.0f) : s.value);
    for (const std::string& name : last_frame_axes_) {
        const bool still =
            std::any_of(sums_.begin(), sums_.end(), [&](const Sum& s) { return s.name == name; });
        if (!still) controls.set_axis(name, 0.0f);
    }
}

void InputMix::clear() {
    holds_.clear();
    sums_.clear();
    last_frame_axes_.clear();
}

}  // namespace ld
