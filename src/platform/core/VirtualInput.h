#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

namespace ld {

// Buttons and axes read by name. Whatever feeds them (touch widgets, keys, a gamepad, a script)
// reports downs and ups as they happen; begin_frame() latches them so that a button reads as
// pressed in exactly one frame and released in exactly one later frame, even for a tap that went
// down and up between two frames.
class VirtualInput {
public:
    bool button_down(std::string_view name) const;  // pressed this frame
    bool button(std::string_view name) const;       // held this frame
    bool button_up(std::string_view name) const;    // released this frame
    float axis(std::string_view name) const;

    void press(std::string_view name);
    void release(std::string_view name);
    void set_axis(std::string_view name, float value);
    // Everything up and every axis 0 (focus lost, controls taken away).
    void release_all();
    // While suspended every button reads up and every axis 0; what the devices do meanwhile is
    // still followed, so a button held through it reads held (not pressed) afterwards.
    void set_suspended(bool s) noexcept { suspended_ = s; }
    bool suspended() const noexcept { return suspended_; }

    void begin_frame();

private:
    struct Button {
        bool physical = false;
        bool went_down = false;
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    const Button* find(std::string_view name) const;
    Button& get(std::string_view name);
    std::unordered_map<std::string, Button, Hash, std::equal_to<>> buttons_;
    std::unordered_map<std::string, float, Hash, std::equal_to<>> axes_;
    bool suspended_ = false;
};

}  // namespace ld
