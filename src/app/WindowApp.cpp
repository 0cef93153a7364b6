#include "app/WindowApp.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/StartScene.h"
#include "app/WindowActivity.h"
#include "flow/CameraQualitySettings.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/host/Host.h"
#include "platform/input/DesktopInput.h"
#include "platform/render/GlWindow.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

namespace ld {

namespace {

#if defined(__ANDROID__) || defined(__IPHONEOS__)
constexpr bool kPhone = true;
#else
constexpr bool kPhone = false;
#endif

void set_icon(SDL_Window* window, World& world) {
    if (!world.assets().resolve("sprites/icon", {".png"})) return;
    std::string error;
    auto icon = world.assets().load<Texture>("sprites/icon", &error);
    if (!icon) {
        log_warn("window: the icon cannot be read: ", error);
        return;
    }
    icon->ready();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon->pixels.data()),
                                                        icon->width, icon->height, 32,
                                                        icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
}

// The window's size as the player and the flags left it, and the game's requests.
class WindowSize {
public:
    WindowSize(GlWindow& window, Screen& screen, bool locked)
        : window_(window), screen_(screen), locked_(locked) {
        SDL_GetWindowSize(window.sdl(), &asked_w_, &asked_h_);
        sync();
    }

    void sync() {
        int w = 0, h = 0;
        window_.drawable_size(w, h);
        if (w > 0 && h > 0) screen_.set_size(w, h);
        screen_.set_fullscreen_state((SDL_GetWindowFlags(window_.sdl()) & SDL_WINDOW_FULLSCREEN) !=
                                     0);
    }

    void on_event(const SDL_Event& e) {
        if (e.type != SDL_WINDOWEVENT) return;
        if (e.window.event == SDL_WINDOWEVENT_RESIZED &&
            (e.window.data1 != asked_w_ || e.window.data2 != asked_h_))
            locked_ = true;  // the player dragged the window: their size stays
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED)
            sync();
    }

    void toggle_fullscreen() {
        locked_ = true;
        const bool full = (SDL_GetWindowFlags(window_.sdl()) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_.sdl(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        sync();
    }

    // A phone keeps its screen and draws the scene at the requested size, scaled up to it; a
    // desktop window takes the size unless the player or a flag chose one, and stays a window.
    void apply_request() {
        if (!screen_.resolution_requested()) return;
        screen_.clear_request();
        if (kPhone) {
            SDL_SetWindowFullscreen(window_.sdl(), screen_.requested_fullscreen()
                                                       ? SDL_WINDOW_FULLSCREEN_DESKTOP
                                                       : 0);
            screen_.set_render_size(screen_.requested_width(), screen_.requested_height());
        } else if (!locked_ && screen_.requested_width() > 0 && screen_.requested_height() > 0) {
            asked_w_ = screen_.requested_width();
            asked_h_ = screen_.requested_height();
            SDL_SetWindowSize(window_.sdl(), asked_w_, asked_h_);
        }
        sync();
    }

private:
    GlWindow& window_;
    Screen& screen_;
    bool locked_;
    int asked_w_ = 0, asked_h_ = 0;
};

// +1 when the event means the player left the game (focus lost, minimised, sent to the
// background), -1 when they came back, 0 otherwise.
int leaves_app(const SDL_Event& e) {
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            return 1;
        case SDL_APP_DIDENTERFOREGROUND:
            return -1;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                return 1;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                return -1;
            return 0;
        default:
            return 0;
    }
}

// Taken as the program's statics start: the cold start is measured from about its launch.
const std::chrono::steady_clock::time_point g_process_start = std::chrono::steady_clock::now();

// The window's frames: the platform's events into the world's input, the world's step (which
// draws), the swap and the pacing. It owns what the frames use: in a browser they go on after
// run_window has returned.
struct WindowFrames {
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<World> world;
    std::optional<WindowSize> size;
    std::optional<WindowActivity> activity;
    Renderer* renderer = nullptr;
    bool shot = false;
    long total = -1;  // frames to run; -1: until the player quits
    long frame = 0;
    double freq = 0.0;
    double display_frame = 0.0;
    bool sleep_pacing = false;
    int fast_frames = 0;
    bool started = false;  // the first frame was shown
    Uint64 last = 0;
    // A screenshot run reports the mean frame after its first quarter (loading, first uploads).
    long timed_from = -1;
    Uint64 timed_start = 0;
    long timed_frames = 0;

    bool step() {
        if (total >= 0 && frame >= total) return false;
        SDL_Event e;
        // Unseen, the loop sleeps until an event or a tenth of a second has passed; a screenshot's
        // hidden window is drawn all the same. A browser calls no frames of a hidden page.
        bool have = !shot && !host::kBrowser && !activity->seen() &&
                    SDL_WaitEventTimeout(&e, WindowActivity::kUnseenWaitMs);
        bool running = true;
        while (have || SDL_PollEvent(&e)) {
            have = false;
            if (!shot && activity->on_event(e)) renderer->set_suspended(!activity->seen());
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                release_platform_input(*world);
            // The game pauses itself when the player leaves it; it resumes only when they say so.
            if (const int away = leaves_app(e); away != 0 && !shot)
                world->notify_application_pause(away > 0);
            if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11)
                size->toggle_fullscreen();
            size->on_event(e);
            feed_platform_event(*world, e);
        }
        if (!running) return false;
        begin_platform_input_frame(*world);

        const Uint64 now = SDL_GetPerformanceCounter();
        if (frame == timed_from) {
            renderer->finish();
            timed_start = SDL_GetPerformanceCounter();
        }
        if (timed_from >= 0 && frame >= timed_from) ++timed_frames;
        const double dt = shot ? 1.0 / 60.0 : static_cast<double>(now - last) / freq;
        last = now;
        world->step(dt);
        size->apply_request();

        if (shot && (total < 0 || frame + 1 >= total)) return false;
        ++frame;
        if (!shot && !activity->seen()) return true;
        window->swap();
        if (!started) {
            started = true;
            Trace& trace = world->trace();
            if (trace.on())
                trace.emit("startup",
                           {{"firstFrame", std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                                         g_process_start)
                                               .count()}});
        }
        // A browser paces the frames itself; elsewhere a swap that returns at once means nothing
        // waits for the display: pace by sleeping.
        if (shot || host::kBrowser) return true;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        if (!sleep_pacing) {
            fast_frames = spent < display_frame * 0.5 ? fast_frames + 1 : 0;
            if (fast_frames > 30) sleep_pacing = true;
        }
        if (sleep_pacing && spent < display_frame)
            SDL_Delay(static_cast<Uint32>((display_frame - spent) * 1000.0));
        return true;
    }
};

}  // namespace

int run_window(const AppOptions& o) {
    const bool shot = !o.screenshot.empty();
    if (!o.log_file.empty()) log::open_file(o.log_file);

    GlWindowOptions wo;
    wo.width = o.width > 0 ? o.width : 800;
    wo.height = o.height > 0 ? o.height : 500;
    wo.hidden = shot;
    wo.allow_offscreen = shot;
    wo.fullscreen = o.fullscreen || kPhone;
    wo.vsync = !shot;
    std::string error;
    prepare_platform_input();  // before SDL starts its video
    auto frames = std::make_shared<WindowFrames>();
    std::unique_ptr<GlWindow>& window = frames->window;
    window = GlWindow::open(wo, error);
    if (!window) {
        std::fprintf(stderr, "lastday: %s\n", error.c_str());
        return 3;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // pads are optional: no failure if absent

    WorldConfig config;
    if (!o.content_dir.empty()) config.content_dir = o.content_dir;
    if (!o.asset_dir.empty()) config.asset_dir = o.asset_dir;
    config.store_dir = resolve_store_dir(o);
    config.seed = o.seed.value_or(shot ? 1 : SDL_GetPerformanceCounter());
    config.headless = false;
    config.quality = o.quality;
    std::unique_ptr<World>& world = frames->world;
    world = std::make_unique<World>(config);
    start_platform_input(*world);
    if (!o.trace.empty() && !world->trace().open_file(o.trace)) {
        std::fprintf(stderr, "lastday: the trace %s cannot be written\n", o.trace.c_str());
        return 2;
    }
    apply_clock_option(o, *world);
    host::attach(*world);
    Screen& screen = world->service<Screen>();
    // A page sizes its canvas itself: the game's requests for a size are not for it.
    frames->size.emplace(*window, screen, o.width > 0 || o.fullscreen || host::kBrowser);
    Renderer& renderer = world->add_service<Renderer>();
    if (!renderer.ok()) {
        std::fprintf(stderr, "lastday: %s\n", renderer.error().c_str());
        return 3;
    }
    renderer.set_frame_time_readout(o.show_frame_time);
    // The level the command line gave, else the highest until the game's quality settings choose.
    screen.set_antialiasing(CameraQualitySettings::samples(
        o.quality >= 0 ? static_cast<CameraQualitySettings::Level>(std::min(o.quality, 2))
                       : CameraQualitySettings::Level::High));
    renderer.set_present(!shot);
    set_icon(window->sdl(), *world);

    std::string scene;
    if (!load_start_scene(*world, o.scene, scene, error)) {
        std::fprintf(stderr, "lastday: %s\n", error.c_str());
        return 2;
    }

    // A screenshot needs a frame to take, so it renders at least one.
    frames->renderer = &renderer;
    frames->activity.emplace(*world);
    frames->shot = shot;
    frames->total = o.frames ? std::max(*o.frames, shot ? 1L : 0L) : (shot ? 60 : -1);
    frames->freq = static_cast<double>(SDL_GetPerformanceFrequency());
    frames->display_frame = 1.0 / std::max(window->refresh_rate(), 1);
    frames->sleep_pacing = !window->vsync();
    frames->last = SDL_GetPerformanceCounter();
    if (shot) frames->timed_from = std::max(1L, frames->total / 4);
    if (!host::run_frames([frames] { return frames->step(); })) return 0;  // the page goes on
    host::detach(*world);

    int status = 0;
    if (shot) {
        renderer.finish();
        const double timed_ms =
            frames->timed_frames > 0
                ? static_cast<double>(SDL_GetPerformanceCounter() - frames->timed_start) /
                      frames->freq * 1000.0 / static_cast<double>(frames->timed_frames)
                : 0.0;
        auto image = renderer.capture();
        if (!write_png(*image, o.screenshot, error)) {
            std::fprintf(stderr, "lastday: screenshot: %s\n", error.c_str());
            status = 2;
        } else {
            const RenderStats& st = renderer.stats();
            std::printf(
                "lastday: saved frame %llu of scene \"%s\" (%dx%d) to %s: %d draw calls, "
                "%d objects, %ld triangles, %d lights; %.2f ms a frame over the last %ld\n",
                static_cast<unsigned long long>(world->time().frame()), scene.c_str(), image->width,
                image->height, o.screenshot.c_str(), st.draw_calls, st.objects_drawn, st.triangles,
                st.lights, timed_ms, frames->timed_frames);
        }
    }
    world.reset();  // the GPU side goes before its context
    return status;
}

}  // namespace ld
