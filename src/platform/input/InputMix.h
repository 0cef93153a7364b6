#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ld {

class Input;
class VirtualInput;

// Several devices feed the same virtual buttons and axes. A finger on the on-screen "take" and the
// E key hold one "take" between them, which lets go only when both have. Axis contributions last
// one frame and add up (the joystick and the W key on "Vertical"); an axis nobody contributes to
// is set to 0 once and then left alone, so a script that sets it is not overwritten by a joystick
// nobody touches.
class InputMix {
public:
    enum class Layer { Controls, CrossPlatform, Keys };

    // A virtual button by name: "Jump" lives on the cross-platform layer, the rest on the controls.
    void hold_button(Input& input, std::string_view name, std::string_view source);
    void let_go_button(Input& input, std::string_view name, std::string_view source);
    // A keyboard key by name on the keys layer ("LeftShift").
    void hold_key(Input& input, std::string_view name, std::string_view source);
    void let_go_key(Input& input, std::string_view name, std::string_view source);
    bool holds(Layer layer, std::string_view name) const;

    // Starts a frame's axis contributions.
    void begin_frame();
    // `bounded` sources (sticks, keys) keep the sum within [-1, 1]; rates (look pad, mouse) do not.
    void add_axis(std::string_view name, float value, bool bounded);
    // Writes the sums of this frame's contributions; may run several times a frame.
    void apply(Input& input);
    // Forgets every holder and contribution (the input itself is released by the caller).
    void clear();

private:
    struct Hold {
        Layer layer;
        std::string name;
        std::vector<std::string> sources;
    };
    struct Sum {
        std::string name;
        float value = 0.0f;
        bool bounded = true;
    };
    void hold(Input& input, Layer layer, std::string_view name, std::string_view source);
    void let_go(Input& input, Layer layer, std::string_view name, std::string_view source);
    static VirtualInput& layer_of(Input& input, Layer layer);

    std::vector<Hold> holds_;
    std::vector<Sum> sums_;
    std::vector<std::string> last_frame_axes_;
};

}  // namespace ld
