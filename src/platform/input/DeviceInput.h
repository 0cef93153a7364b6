#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/Service.h"
#include "platform/input/InputMix.h"

namespace ld {

// What the player's devices are doing, free of any platform's event types: fingers, the mouse,
// keys and gamepads. DesktopInput turns the platform's events into the calls below; each frame
// this service makes them the world's touches, the pointers the interface hit-tests, the keys
// held by name and the desktop's share of the virtual buttons and axes:
//   WASD and the arrows: "Horizontal" and "Vertical"; the mouse with its right button held, or
//   while the pointer is locked (Tab toggles it, Escape frees it): "MX" and "MY"; Space and the
//   pad's A: "Jump"; E and the pad's X: "take"; the pad's left stick: movement, right stick: look,
//   stick click: the key "LeftShift". Keys that press on-screen buttons come out as key_events().
// Positions are screen pixels with the origin at the bottom left, as everywhere in the interface.
class DeviceInput : public Service {
public:
    enum class Device { Touch, KeyboardMouse, Gamepad };
    static constexpr int kMousePointer = -1;

    struct Settings {
        float mouse_look = 0.003f;    // look axis per pixel of mouse travel per second
        float pad_look = 2.5f;        // look axis at full deflection of the right stick
        float pad_dead_zone = 0.15f;  // sticks rest slightly off centre
    };
    // A key or a pad button as the key it stands for, in the order they happened.
    struct KeyEvent {
        std::string key;
        bool down = false;
        Device device = Device::KeyboardMouse;
        bool cancelled = false;  // let go because focus was lost: no click
    };

    explicit DeviceInput(World& world);
    // Before the interface, which adds its own share of buttons and axes.
    int order() const override { return -200; }
    void before_input() override;

    Settings settings;

    // Fingers: `touch` and `finger` identify one finger on one touch surface.
    void finger_down(int64_t touch, int64_t finger, Vec2 position);
    void finger_move(int64_t touch, int64_t finger, Vec2 position);
    void finger_up(int64_t touch, int64_t finger, Vec2 position);
    // The mouse: `travel` is the raw movement, y up. Buttons: 1 left, 2 middle, 3 right.
    void mouse_move(Vec2 position, Vec2 travel);
    void mouse_button(int button, bool down, Vec2 position);
    // Keys by name ("W", "Space", "LeftShift").
    void key(std::string_view name, bool down);
    // Gamepad buttons by name ("A", "X", "LB", "DPadUp", "LeftStick", "Start") and sticks.
    enum class Stick { Left, Right };
    void pad_button(int pad, std::string_view button, bool down);
    // One axis of a stick, in [-1, 1], y up.
    void pad_axis(int pad, Stick stick, bool vertical, float value);
    void pad_removed(int pad);
    // Focus lost: everything lets go; fingers and the mouse report Cancelled in the next frame.
    void release_all();

    // Turns the events gathered since the last frame into this frame's touches and pointers.
    // Runs once a frame, from the window loop or else from before_input.
    void begin_frame();

    // This frame: the fingers and the mouse's left button (as kMousePointer).
    const std::vector<Touch>& pointers() const noexcept { return pointers_; }
    const std::vector<KeyEvent>& key_events() const noexcept { return key_events_; }
    // The device used last: on-screen buttons show key labels unless it was a finger.
    Device last_device() const noexcept { return last_device_; }
    // The device to assume until the player uses one.
    void expect_device(Device device);
    bool pointer_locked() const noexcept { return pointer_locked_; }
    void set_pointer_locked(bool locked);

    InputMix& mix() noexcept { return mix_; }

private:
    struct Finger {
        int id = 0;
        int64_t touch = 0, finger = 0;
        Vec2 position{0.0f}, last_position{0.0f};
        bool began = true, lifted = false, cancelled = false, reported_end = false;
    };
    struct Pad {
        int id = 0;
        Vec2 sticks[2] = {Vec2(0.0f), Vec2(0.0f)};
        std::vector<std::string> held;
    };
    Finger* find_finger(int64_t touch, int64_t finger);
    Pad& pad(int id);
    // A key or pad button in its role as an action key.
    void action_key(std::string_view key, bool down, Device device, const std::string& source);
    void trace_pointer(const char* what, const Touch& t, bool mouse);
    Vec2 dead_zoned(Vec2 v) const;

    InputMix mix_;
    std::vector<Finger> fingers_;
    Finger mouse_;  // the left button as a pointer; `reported_end` while up
    bool mouse_right_ = false;
    Vec2 mouse_position_{0.0f};
    Vec2 mouse_travel_{0.0f};  // made while looking, since the last frame
    Vec2 look_from_{0.0f};     // where a right-button drag counts its next travel from
    std::vector<std::string> keys_down_;
    std::vector<Pad> pads_;
    std::vector<Touch> pointers_;
    std::vector<KeyEvent> key_events_, pending_key_events_;
    Device last_device_ = Device::Touch;
    bool pointer_locked_ = false;
    bool frame_begun_ = false;
};

}  // namespace ld
