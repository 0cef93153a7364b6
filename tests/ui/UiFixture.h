/*
 * Gives interface tests a world with a screen of known size and hand-made SDL input. A test loads
 * a scene, sends finger, mouse, key or pad events through feed_platform_event, runs frame(), and
 * then reads what changed in CallTarget's fields or in the trace events. Pointer positions are
 * given in pixels from the bottom left and turned into SDL's downward y here. The input helpers do
 * not step the world themselves, so a test calls frame() after them.
 */
#pragma once
// Drives the interface the way the window does: platform events built by hand, then a frame.
#include <SDL.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/input/DesktopInput.h"
#include "platform/render/Overlay.h"
#include "platform/render/Screen.h"
#include "platform/ui/Interface.h"
#include "support/Harness.h"
#include "support/Warnings.h"

namespace ld::test {

// Receives the operations that test buttons are bound to.
class CallTarget : public Component {
public:
    int bumps = 0;
    int number = 0;
    float amount = 0.0f;
    std::string said;
    bool flag = false;
    // A bare pointer that owns nothing, null until Give runs; it must not be used once the object
    // is gone.
    Object* given = nullptr;
    void Bump() { ++bumps; }
    void SetNumber(int n) { number = n; }
    void SetAmount(float a) { amount = a; }
    void Say(std::string s) { said = std::move(s); }
    void SetFlag(bool f) { flag = f; }
    void Give(Object* o) { given = o; }
};

class Ui {
public:
    // The harness is a member, so it already exists when this body asks its world for the screen.
    explicit Ui(int width = 800, int height = 500) { screen().set_size(width, height); }

    Harness h;
    World& world() { return h.world(); }
    Screen& screen() { return world().service<Screen>(); }
    Interface& ui() { return world().service<Interface>(); }
    OverlayLayer& overlay() { return world().service<OverlayLayer>(); }
    VirtualInput& controls() { return world().input().controls(); }

    bool load(std::string_view json) { return h.load_scene_text(json, "ui_fixture.json"); }

    // Frames as the window runs them: the frame's input begins, then the world steps.
    void frame(int n = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            begin_platform_input_frame(world());
            h.step(1, dt);
        }
    }

    // Screen pixels, origin at the bottom left.
    void finger(Uint32 type, SDL_FingerID id, Vec2 p) {
        // SDL gives touch positions as fractions of the window with y running down. On the default
        // 800 by 500 screen, p (400, 125) becomes x 0.5 and y 1 - 0.25 = 0.75.
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = p.x / static_cast<float>(screen().width());
        e.tfinger.y = 1.0f - p.y / static_cast<float>(screen().height());
        feed_platform_event(world(), e);
    }
    void down(SDL_FingerID id, Vec2 p) { finger(SDL_FINGERDOWN, id, p); }
    void move(SDL_FingerID id, Vec2 p) { finger(SDL_FINGERMOTION, id, p); }
    void up(SDL_FingerID id, Vec2 p) { finger(SDL_FINGERUP, id, p); }

    // Mouse positions are whole pixels rather than fractions: on a screen 500 high, y 125 is sent
    // as 375. Passing SDL_TOUCH_MOUSEID as which imitates the mouse events SDL makes from touches.
    void mouse_button(Uint8 button, bool pressed, Vec2 p, Uint32 which = 0) {
        SDL_Event e{};
        e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = button;
        e.button.x = static_cast<int>(p.x);
        e.button.y = static_cast<int>(static_cast<float>(screen().height()) - p.y);
        feed_platform_event(world(), e);
    }
    void mouse_motion(Vec2 p, int xrel, int yrel, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = static_cast<int>(p.x);
        e.motion.y = static_cast<int>(static_cast<float>(screen().height()) - p.y);
        // The relative motion is passed on as given, so a positive yrel means down, unlike p.
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        feed_platform_event(world(), e);
    }
    void key(SDL_Scancode code, bool pressed) {
        SDL_Event e{};
        e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        feed_platform_event(world(), e);
    }
    void pad_button(SDL_GameControllerButton b, bool pressed) {
        SDL_Event e{};
        e.type = pressed ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        // The same id as in pad_axis, so buttons and sticks come from one controller.
        e.cbutton.which = 3;
        e.cbutton.button = static_cast<Uint8>(b);
        feed_platform_event(world(), e);
    }
    void pad_axis(SDL_GameControllerAxis a, float value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 3;
        e.caxis.axis = static_cast<Uint8>(a);
        // Expects -1 to 1: 1 becomes 32767, and 0.5 becomes 16383 once the fraction is cut off. A
        // larger value would not fit Sint16.
        e.caxis.value = static_cast<Sint16>(value * 32767.0f);
        feed_platform_event(world(), e);
    }

    Object& object(std::string_view path) {
        Object* o = h.find(path);
        if (!o) throw std::runtime_error("no object " + std::string(path));
        return *o;
    }
    Rect rect(std::string_view path) {
        auto r = ui().rect_of(object(path));
        if (!r) throw std::runtime_error(std::string(path) + " is not shown");
        return *r;
    }
    Vec2 centre(std::string_view path) { return rect(path).center(); }

    // Tap: down and up between two frames, as a quick finger does.
    void tap(Vec2 p, SDL_FingerID id = 1) {
        down(id, p);
        up(id, p);
    }

    int events(std::string_view type, std::string_view key, std::string_view value) {
        int n = 0;
        for (const TraceEvent* e : h.events(type))
            if (e->str(key) == value) ++n;
        return n;
    }
};

}  // namespace ld::test
