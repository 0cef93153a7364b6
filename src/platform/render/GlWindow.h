#pragma once
// A window with an OpenGL ES 3.0 context and the gl table loaded: the game's window, or a hidden
// one for screenshots, tests and benchmarks. Where no display is reachable a hidden window can
// fall back to SDL's offscreen driver (EGL without an X server).
#include <memory>
#include <string>

struct SDL_Window;

namespace ld {

struct GlWindowOptions {
    std::string title = "Last Day";
    int width = 800;
    int height = 500;
    bool hidden = false;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    bool allow_offscreen = false;  // no display reachable: render offscreen instead of failing
};

class GlWindow {
public:
    // None when no window or no ES 3.0 context could be made; `error` says why.
    static std::unique_ptr<GlWindow> open(const GlWindowOptions& options, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdl() const noexcept { return window_; }
    // The size in pixels that GL draws (larger than the window's on high-density screens).
    void drawable_size(int& width, int& height) const;
    void swap();
    // Makes this window's context the current one (after another window's came and went).
    void make_current();
    // The swap waits for the display: frames need no pacing of their own.
    bool vsync() const noexcept { return vsync_; }
    // Frames per second of the display the window is on (60 when unknown).
    int refresh_rate() const;
    const std::string& driver() const noexcept { return driver_; }
    const std::string& gl_renderer() const noexcept { return gl_renderer_; }

private:
    GlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    std::string driver_;
    std::string gl_renderer_;
};

}  // namespace ld
