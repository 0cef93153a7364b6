#pragma once
#include "platform/core/Service.h"

namespace ld {

// The screen (the window on desktop): its real size in pixels, which the interface lays out in
// and pointers are given in, the safe area, and the resolution a scene asks for. The 3D scene is
// drawn at the render size: the screen's own, unless the scene's request fixed another (phones,
// headless runs), which the renderer then scales up to the screen. Headless runs have a screen of
// the reference size that only tests change.
class Screen : public Service {
public:
    using Service::Service;

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    // Width over height of the real screen; while it has no area (minimised), the last one it had.
    float aspect() const noexcept { return aspect_; }
    int render_width() const noexcept { return render_w_ > 0 ? render_w_ : width_; }
    int render_height() const noexcept { return render_h_ > 0 ? render_h_ : height_; }
    // Draw the scene at this size whatever the screen's (0: the screen's own).
    void set_render_size(int width, int height) noexcept {
        render_w_ = width > 0 && height > 0 ? width : 0;
        render_h_ = width > 0 && height > 0 ? height : 0;
    }
    // Samples a pixel the scene is drawn with, to smooth its edges (0: none). The renderer takes
    // what the GPU offers up to it. The window starts at 4; the game's quality level sets it.
    int antialiasing() const noexcept { return antialiasing_; }
    void set_antialiasing(int samples) noexcept { antialiasing_ = samples > 0 ? samples : 0; }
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
        if (width > 0 && height > 0) aspect_ = static_cast<float>(width) / static_cast<float>(height);
    }
    void set_fullscreen_state(bool f) noexcept { fullscreen_ = f; }

private:
    int width_ = 800;
    int height_ = 500;
    float aspect_ = 800.0f / 500.0f;
    int render_w_ = 0, render_h_ = 0;
    int antialiasing_ = 0;
    bool fullscreen_ = false;
    bool requested_ = false;
    int req_w_ = 0, req_h_ = 0;
    bool req_full_ = false;
};

}  // namespace ld
