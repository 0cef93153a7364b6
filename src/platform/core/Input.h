#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/VirtualInput.h"

namespace ld {

struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };
    int id = 0;
    Vec2 position{0.0f};  // screen pixels, origin at the bottom left
    Vec2 delta{0.0f};     // movement since the last frame
    Phase phase = Phase::Began;
};

// Everything the player does, as the game reads it:
// - controls(): the on-screen controls' virtual buttons and axes ("take", "Horizontal", "MX", ...);
// - cross_platform(): the second input layer, which supplies "Jump";
// - keys(): keyboard keys held by name ("LeftShift", "W", "Space", ...);
// - touches(): the fingers on the screen this frame (pinch zoom reads them).
// While game time stands still (the pause panel, a full-screen advert) the world suspends all of
// it, so no key or button takes an item, works a device or pulls a lever behind a paused screen;
// the interface's own buttons still work, as they go by pointer and key events.
class Input {
public:
    VirtualInput& controls() noexcept { return controls_; }
    const VirtualInput& controls() const noexcept { return controls_; }
    VirtualInput& cross_platform() noexcept { return cross_platform_; }
    const VirtualInput& cross_platform() const noexcept { return cross_platform_; }
    VirtualInput& keys() noexcept { return keys_; }
    const VirtualInput& keys() const noexcept { return keys_; }

    const std::vector<Touch>& touches() const noexcept { return suspended_ ? none_ : touches_; }
    // Engine side: this frame's fingers.
    void set_touches(const std::vector<Touch>& t) { touches_ = t; }

    void set_suspended(bool s) noexcept {
        suspended_ = s;
        controls_.set_suspended(s);
        cross_platform_.set_suspended(s);
        keys_.set_suspended(s);
    }
    bool suspended() const noexcept { return suspended_; }

    // Names the cross-platform layer answers for; everything else belongs to the controls.
    static bool is_cross_platform_button(std::string_view name) { return name == "Jump"; }

    void begin_frame() {
        controls_.begin_frame();
        cross_platform_.begin_frame();
        keys_.begin_frame();
    }
    void release_all() {
        controls_.release_all();
        cross_platform_.release_all();
        keys_.release_all();
        touches_.clear();
    }

private:
    VirtualInput controls_;
    VirtualInput cross_platform_;
    VirtualInput keys_;
    std::vector<Touch> touches_;
    std::vector<Touch> none_;
    bool suspended_ = false;
};

}  // namespace ld
