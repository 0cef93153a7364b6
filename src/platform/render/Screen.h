#pragma once
#include "platform/core/Service.h"

namespace ld {

// The screen (the window on desktop): its size in pixels and the safe area, and the resolution a
// scene asks for. Headless runs have a screen of the reference size and never change it.
class Screen : public Service {
public:
    using Service::Service;

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    float aspect() const noexcept {
        return height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f;
    }
    bool fullscreen() const noexcept { return fullscreen_; }
    // Insets of the area free of notches and rounded corners, in pixels.
    float safe_left = 0, safe_right = 0, safe_top = 0, safe_bottom = 0;

    // Asked for by the game; the window honours it where the platform lets it (phones always; a
    // desktop window keeps a size the player or a flag chose).
    void set_resolution(int width, int height, bool fullscreen);
    bool resolution_requested() const noexcept { return requested_; }
    int requested_width() const noexcept { return req_w_; }
    int requested_height() const noexcept { return req_h_; }
    bool requested_fullscreen() const noexcept { return req_full_; }
    void clear_request() noexcept { requested_ = false; }

    // The platform reports the real size.
    void set_size(int width, int height) noexcept {
        width_ = width;
        height_ = height;
    }
    void set_fullscreen_state(bool f) noexcept { fullscreen_ = f; }

private:
    int width_ = 800;
    int height_ = 500;
    bool fullscreen_ = false;
    bool requested_ = false;
    int req_w_ = 0, req_h_ = 0;
    bool req_full_ = false;
};

}  // namespace ld
