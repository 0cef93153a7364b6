/*
 * Translates SDL events into calls on DeviceInput, which holds the state of fingers, mouse, keys
 * and pads; only the open controller handles are kept here. feed_platform_event brings positions
 * to screen pixels with y up, gives keys and buttons the names the game reads, and drops events
 * SDL made up from another device. Handling an event can change the pointer lock, so SDL's mouse
 * mode is brought into line afterwards. The expected order is prepare before SDL_Init, start once,
 * then in each frame the events, begin_platform_input_frame and the world's step.
 */
#include "platform/input/DesktopInput.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/core/World.h"
#include "platform/input/DeviceInput.h"
#include "platform/render/Screen.h"

namespace ld {

namespace {

// Open game controllers by joystick instance id. SDL's device list is global, like this.
std::unordered_map<SDL_JoystickID, SDL_GameController*>& controllers() {
    static std::unordered_map<SDL_JoystickID, SDL_GameController*> open;
    return open;
}

// "Left Shift" → "LeftShift": key names without spaces, as the game reads them. A phone's back
// gesture is Escape, so one binding serves both.
std::string key_name(SDL_Scancode code) {
    if (code == SDL_SCANCODE_AC_BACK) return "Escape";
    std::string name = SDL_GetScancodeName(code);
    std::erase(name, ' ');
    return name;
}

// A button without a name here gives null, and the caller then drops its event.
const char* pad_button_name(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "A";
        case SDL_CONTROLLER_BUTTON_B:
            return "B";
        case SDL_CONTROLLER_BUTTON_X:
            return "X";
        case SDL_CONTROLLER_BUTTON_Y:
            return "Y";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "Back";
        case SDL_CONTROLLER_BUTTON_START:
            return "Start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "LeftStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "RightStick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "LB";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "RB";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "DPadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "DPadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "DPadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "DPadRight";
        default:
            return nullptr;
    }
}

// Window coordinates (points, origin top left) to screen pixels (origin bottom left). On a
// high-density display the drawable has more pixels than the window has points.
Vec2 window_to_screen(World& world, Uint32 window_id, int x, int y) {
    const Screen& screen = world.service<Screen>();
    // The scale stays 1 when video is not running, the window is unknown or a size is zero, which
    // also keeps the divisions below from dividing by zero.
    float sx = 1.0f, sy = 1.0f;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        if (SDL_Window* w = SDL_GetWindowFromID(window_id)) {
            int ww = 0, wh = 0, dw = 0, dh = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            SDL_GL_GetDrawableSize(w, &dw, &dh);
            if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
                sx = static_cast<float>(dw) / static_cast<float>(ww);
                sy = static_cast<float>(dh) / static_cast<float>(wh);
            }
        }
    // With an 800x600 window, a 1600x1200 drawable and a screen 1200 high, the point (100, 50)
    // becomes (200, 1200 - 100) = (200, 1100).
    return {static_cast<float>(x) * sx, static_cast<float>(screen.height()) - static_cast<float>(y) * sy};
}

// SDL gives fingers as fractions of the window from its top left, so no window size is needed:
// (0.25, 0.1) on a 1000x500 screen becomes (250, 450).
Vec2 finger_to_screen(World& world, float x, float y) {
    const Screen& screen = world.service<Screen>();
    return {x * static_cast<float>(screen.width()), (1.0f - y) * static_cast<float>(screen.height())};
}

float stick_value(Sint16 v) {
    // The lowest Sint16, -32768, divides to slightly below -1, so the clamp is what keeps the
    // range exact.
    return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

void apply_pointer_lock(bool locked) {
    // Skipped while SDL's video is not running, so events can be fed without a window.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

}  // namespace

void prepare_platform_input() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // With labels off, SDL reports face buttons by position: "A" is the lower one whatever is
    // printed on the pad.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    // The back gesture reaches the game as a key (the pause panel) instead of closing it.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}

void start_platform_input(World& world) {
#if !defined(__ANDROID__) && !defined(__IPHONEOS__)
    world.service<DeviceInput>().expect_device(DeviceInput::Device::KeyboardMouse);
#else
    (void)world;
#endif
}

void feed_platform_event(World& world, const SDL_Event& e) {
    // SDL reads these hints as events happen, so setting them here still helps a loop that never
    // called prepare_platform_input; what it synthesised before is filtered below.
    static const bool prepared = (prepare_platform_input(), true);
    (void)prepared;
    DeviceInput& in = world.service<DeviceInput>();
    // DeviceInput knows nothing of SDL, so the lock is compared before and after the event. Tab,
    // Escape or a loss of focus can change it, and SDL is called only when one of them did.
    const bool was_locked = in.pointer_locked();
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // made up from the mouse
            const Vec2 p = finger_to_screen(world, e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN)
                in.finger_down(e.tfinger.touchId, e.tfinger.fingerId, p);
            else if (e.type == SDL_FINGERUP)
                in.finger_up(e.tfinger.touchId, e.tfinger.fingerId, p);
            else
                in.finger_move(e.tfinger.touchId, e.tfinger.fingerId, p);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // made up from a finger
            const Vec2 p = window_to_screen(world, e.motion.windowID, e.motion.x, e.motion.y);
            // SDL's y travel grows downwards; the sign is turned to match positions, which have y
            // up.
            in.mouse_move(p, Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const Vec2 p = window_to_screen(world, e.button.windowID, e.button.x, e.button.y);
            in.mouse_button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, p);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const std::string name = key_name(e.key.keysym.scancode);
            // SDL returns an empty name for a scancode it cannot name, and such a key could not be
            // told from others like it.
            if (!name.empty()) in.key(name, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const char* b = pad_button_name(e.cbutton.button))
                in.pad_button(e.cbutton.which, b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // Only the four stick axes are passed on; the triggers match neither branch below and
            // are dropped.
            const Uint8 a = e.caxis.axis;
            const float value = stick_value(e.caxis.value);
            if (a == SDL_CONTROLLER_AXIS_LEFTX || a == SDL_CONTROLLER_AXIS_RIGHTX)
                in.pad_axis(
                    e.caxis.which,
                    a == SDL_CONTROLLER_AXIS_LEFTX ? DeviceInput::Stick::Left : DeviceInput::Stick::Right,
                    false, value);
            else if (a == SDL_CONTROLLER_AXIS_LEFTY || a == SDL_CONTROLLER_AXIS_RIGHTY)
                in.pad_axis(
                    e.caxis.which,
                    a == SDL_CONTROLLER_AXIS_LEFTY ? DeviceInput::Stick::Left : DeviceInput::Stick::Right,
                    true, -value);  // the pad's y grows downwards
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In this event `which` is a device index, while button, axis and removal events carry
            // the joystick's instance id. The map is therefore keyed by the instance id, read from
            // the opened controller.
            if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                    controllers()[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // Buttons still held on the pad are let go first, since no more up events will come
            // from it.
            in.pad_removed(e.cdevice.which);
            auto it = controllers().find(e.cdevice.which);
            // The handle is missing if the controller could not be opened, so removal must cope
            // with finding none.
            if (it != controllers().end()) {
                SDL_GameControllerClose(it->second);
                controllers().erase(it);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys released while another window has the focus send no up event here and would
            // otherwise stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.release_all();
            break;
        default:
            break;
    }
    if (in.pointer_locked() != was_locked) apply_pointer_lock(in.pointer_locked());
}

void begin_platform_input_frame(World& world) {
    world.service<DeviceInput>().begin_frame();
}

void release_platform_input(World& world) {
    DeviceInput& in = world.service<DeviceInput>();
    // Read before release_all, which clears the lock; afterwards there would be no telling whether
    // SDL's mouse mode has to be undone.
    const bool was_locked = in.pointer_locked();
    in.release_all();
    if (was_locked) apply_pointer_lock(false);
}

}  // namespace ld
