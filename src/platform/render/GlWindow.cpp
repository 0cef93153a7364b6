/*
 * Opens an SDL window with a GL context and takes both down again. open runs in a fixed order:
 * video, attributes, window, context, function table, swap interval. A step that fails returns
 * null with the reason in `error`, and the destructor cleans up as far as open came. The function
 * table is shared between windows, so g_open_windows counts contexts and the last one to go
 * unloads it.
 */
#include "platform/render/GlWindow.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/render/Gl.h"

namespace ld {

namespace {

int g_open_windows = 0;

bool init_video(bool allow_offscreen, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = SDL_GetError();
    // A driver named in the environment is a deliberate choice, so no other is tried.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (!allow_offscreen || (chosen && *chosen)) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error += std::string("; offscreen: ") + SDL_GetError();
    return false;
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const GlWindowOptions& o, std::string& error) {
    if (!init_video(o.allow_offscreen, error)) {
        error = "no video: " + error;
        return nullptr;
    }
    // From here the destructor runs on an early return; its SDL_QuitSubSystem pairs with the init
    // above.
    std::unique_ptr<GlWindow> w(new GlWindow());
    w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL reads these when it creates the window and the context, so they are set first.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws into targets of its own; the window only receives finished frames.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  o.width, o.height, flags);
    if (!w->window_) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    // Counted before load_gl, so the destructor's decrement balances when loading fails.
    ++g_open_windows;
    if (!load_gl(&SDL_GL_GetProcAddress, &error)) return nullptr;
    if (const GLubyte* r = gl.GetString(GL_RENDERER))
        w->gl_renderer_ = reinterpret_cast<const char*>(r);
    // Interval -1 is adaptive sync, which lets a late frame swap at once; where it is refused,
    // plain sync is tried.
    if (o.vsync)
        w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);
    // Offscreen surfaces accept a swap interval but never wait on a display.
    if (w->driver_ == "offscreen" || w->driver_ == "dummy") w->vsync_ = false;
    return w;
}

GlWindow::~GlWindow() {
    // Unloading comes before the context goes, so GPU objects destroyed after the last window skip
    // their GL calls.
    if (context_ && --g_open_windows == 0) unload_gl();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::drawable_size(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GlWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

void GlWindow::make_current() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

int GlWindow::refresh_rate() const {
    SDL_DisplayMode mode;
    // SDL reports a rate of 0 when it is unspecified.
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

}  // namespace ld
