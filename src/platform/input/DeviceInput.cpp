/*
 * Gathers device events between frames and turns them into one frame of input. Fingers and the
 * mouse button are kept as Finger states, keys and pad buttons as held lists plus pending key
 * events, and mouse motion as summed travel. begin_frame publishes the pointers and key events;
 * before_input runs it if the window loop has not, then adds held keys, travel and sticks to the
 * mix as axes and applies the mix to Input. A pad button that stands for a key goes through
 * action_key just as the key does.
 */
#include "platform/input/DeviceInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/input/ActionKeys.h"

namespace ld {

namespace {
bool contains(const std::vector<std::string>& v, std::string_view s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
}  // namespace

DeviceInput::DeviceInput(World& world) : Service(world) {
    mouse_.id = kMousePointer;
    // A new Finger counts as just pressed. Marking the mouse as already ended keeps the first
    // frame from reporting a press nobody made.
    mouse_.began = false;
    mouse_.reported_end = true;
}

DeviceInput::Finger* DeviceInput::find_finger(int64_t touch, int64_t finger) {
    // Touches that have lifted or been cancelled wait in the list until their end is reported.
    // They are skipped here so that a reused platform id finds the new touch and not the old one.
    for (Finger& f : fingers_)
        if (f.touch == touch && f.finger == finger && !f.lifted && !f.cancelled) return &f;
    return nullptr;
}

void DeviceInput::finger_down(int64_t touch, int64_t finger, Vec2 position) {
    last_device_ = Device::Touch;
    if (Finger* f = find_finger(touch, finger)) {  // a down without an up: the old touch ends
        f->lifted = true;
    }
    // Like phones: the lowest id no finger on the screen uses.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
    Finger f;
    // A lifted finger keeps its id until begin_frame drops it: with 0 and 1 down and 0 just
    // lifted, a new finger gets 2, not 0.
    f.id = id;
    f.touch = touch;
    f.finger = finger;
    f.position = f.last_position = position;
    fingers_.push_back(f);
}

void DeviceInput::finger_move(int64_t touch, int64_t finger, Vec2 position) {
    if (Finger* f = find_finger(touch, finger)) f->position = position;
}

void DeviceInput::finger_up(int64_t touch, int64_t finger, Vec2 position) {
    if (Finger* f = find_finger(touch, finger)) {
        f->position = position;
        f->lifted = true;
    }
}

void DeviceInput::mouse_move(Vec2 position, Vec2 travel) {
    // A motion event without travel does not count as using the mouse, so the button labels do not
    // change for it.
    if (travel != Vec2(0.0f)) last_device_ = Device::KeyboardMouse;
    // Only travel made while looking counts, however the events of a frame fall: a locked pointer
    // stays put and reports its travel; a drag with the right button counts from where the
    // button went down, not from the last motion the platform happened to report.
    if (pointer_locked_) {
        mouse_travel_ += travel;
    } else if (mouse_right_) {
        mouse_travel_ += position - look_from_;
        // The start moves along so that no stretch counts twice: a drag from x 100 to 110 to 125
        // adds 10, then 15.
        look_from_ = position;
    }
    mouse_position_ = position;
    // Once the click has ended, its position stays where it ended, whatever the mouse does before
    // the next frame.
    if (!mouse_.reported_end && !mouse_.lifted && !mouse_.cancelled) mouse_.position = position;
}

void DeviceInput::mouse_button(int button, bool down, Vec2 position) {
    last_device_ = Device::KeyboardMouse;
    mouse_position_ = position;
    if (button == 3) {
        mouse_right_ = down;
        look_from_ = position;
        return;
    }
    if (button != 1) return;
    const bool active = !mouse_.reported_end && !mouse_.lifted && !mouse_.cancelled;
    // No click starts while the pointer is locked, as it then has no place on the screen.
    if (down && !active && !pointer_locked_) {
        mouse_ = Finger{};
        mouse_.id = kMousePointer;
        mouse_.position = mouse_.last_position = position;
    } else if (!down && active) {
        mouse_.position = position;
        mouse_.lifted = true;
    }
}

void DeviceInput::key(std::string_view name, bool down) {
    last_device_ = Device::KeyboardMouse;
    // This also drops an up with no down on record, such as the one that arrives after release_all
    // has emptied the list.
    if (down == contains(keys_down_, name)) return;  // repeats
    Input& input = world().input();
    if (down) {
        keys_down_.emplace_back(name);
        mix_.hold_key(input, name, "keyboard");
    } else {
        std::erase(keys_down_, name);
        mix_.let_go_key(input, name, "keyboard");
    }
    action_key(name, down, Device::KeyboardMouse, "key:" + std::string(name));
    if (down && name == "Tab") set_pointer_locked(!pointer_locked_);
    if (down && name == "Escape") set_pointer_locked(false);
}

void DeviceInput::action_key(std::string_view key, bool down, Device device, const std::string& source) {
    // The two keys that work without an on-screen button: jumping has none, and "take" is looked
    // for only while something can be taken, which the game tests itself.
    const char* direct = key == "Space" ? "Jump" : key == "E" ? "take" : nullptr;
    if (direct) {
        if (down)
            mix_.hold_button(world().input(), direct, source);
        else
            mix_.let_go_button(world().input(), direct, source);
    }
    // The event waits here until begin_frame publishes it, even for the two direct keys, so an
    // on-screen button bound to them can react as well.
    pending_key_events_.push_back(KeyEvent{std::string(key), down, device, false});
}

// Makes the pad on first use, so its events need no announcement. The reference points into a
// vector and holds only until a pad is added or removed.
DeviceInput::Pad& DeviceInput::pad(int id) {
    for (Pad& p : pads_)
        if (p.id == id) return p;
    pads_.push_back(Pad{});
    pads_.back().id = id;
    return pads_.back();
}

void DeviceInput::pad_button(int pad_id, std::string_view button, bool down) {
    last_device_ = Device::Gamepad;
    Pad& p = pad(pad_id);
    if (down == contains(p.held, button)) return;
    if (down)
        p.held.emplace_back(button);
    else
        std::erase(p.held, button);
    // The source names pad and button, as in "pad0:A", so this hold differs from the keyboard's
    // "key:Space" though both are for "Jump".
    const std::string source = "pad" + std::to_string(pad_id) + ":" + std::string(button);
    if (button == "LeftStick") {
        if (down)
            mix_.hold_key(world().input(), "LeftShift", source);
        else
            mix_.let_go_key(world().input(), "LeftShift", source);
    }
    const std::string_view key = action_keys::key_for_pad_button(button);
    // "X" becomes "E" here and so holds "take"; buttons that stand for no key, such as "Back" or
    // "LeftStick", produce no key event.
    if (!key.empty()) action_key(key, down, Device::Gamepad, source);
}

void DeviceInput::pad_axis(int pad_id, Stick stick, bool vertical, float value) {
    Vec2& v = pad(pad_id).sticks[stick == Stick::Left ? 0 : 1];
    (vertical ? v.y : v.x) = value;
    // The two axes arrive in separate events, so the stick's whole length is tested: 0.1 and 0.12
    // give about 0.156, just past the default 0.15. A resting stick's drift does not claim the
    // last device.
    if (glm::length(v) > settings.pad_dead_zone) last_device_ = Device::Gamepad;
}

void DeviceInput::pad_removed(int pad_id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [pad_id](const Pad& p) { return p.id == pad_id; });
    if (it == pads_.end()) return;
    // A copy, because pad_button erases from the pad's own list while this loop runs.
    const std::vector<std::string> held = it->held;
    for (const std::string& b : held) pad_button(pad_id, b, false);
    std::erase_if(pads_, [pad_id](const Pad& p) { return p.id == pad_id; });
}

void DeviceInput::expect_device(Device device) {
    last_device_ = device;
}

void DeviceInput::set_pointer_locked(bool locked) {
    if (locked == pointer_locked_) return;
    pointer_locked_ = locked;
    // While locked, the drag start is not kept up to date. Without this, a right-button drag that
    // outlasts the lock would add the whole distance covered meanwhile to the view.
    look_from_ = mouse_position_;
    // A locked pointer has no place on the screen: a click in progress ends.
    if (locked && !mouse_.reported_end) mouse_.cancelled = true;
    if (world().trace().on()) world().trace().emit("pointer_lock", {{"locked", locked}});
}

void DeviceInput::release_all() {
    for (Finger& f : fingers_) f.cancelled = true;
    if (!mouse_.reported_end) mouse_.cancelled = true;
    mouse_right_ = false;
    mouse_travel_ = Vec2(0.0f);
    // Keys that went down since the last frame never press anything; those held come up without
    // a click (a second release finds none held and adds nothing).
    std::erase_if(pending_key_events_, [](const KeyEvent& k) { return k.down; });
    for (const std::string& k : keys_down_)
        pending_key_events_.push_back(KeyEvent{k, false, Device::KeyboardMouse, true});
    for (const Pad& p : pads_)
        for (const std::string& b : p.held)
            if (auto k = action_keys::key_for_pad_button(b); !k.empty())
                pending_key_events_.push_back(KeyEvent{std::string(k), false, Device::Gamepad, true});
    // Cleared only now, since the release events above are built from these lists.
    keys_down_.clear();
    pads_.clear();
    mix_.clear();
    // Set directly, so no "pointer_lock" trace is emitted; DesktopInput notices the change by
    // comparing pointer_locked() and frees the cursor.
    pointer_locked_ = false;
    world().input().release_all();
}

void DeviceInput::trace_pointer(const char* what, const Touch& t, bool mouse) {
    world().trace().emit("touch", {{"pointer", t.id},
                                   {"phase", what},
                                   {"x", t.position.x},
                                   {"y", t.position.y},
                                   {"device", mouse ? "mouse" : "finger"}});
}

void DeviceInput::begin_frame() {
    // The window loop may call this before before_input does. A second run in the same frame would
    // replace the key events with an empty list and turn a Began touch into Stationary.
    if (frame_begun_) return;
    frame_begun_ = true;
    // Ends reported last frame go now, so each Ended or Cancelled pointer was visible for one
    // whole frame.
    std::erase_if(fingers_, [](const Finger& f) { return f.reported_end; });
    pointers_.clear();
    const bool tracing = world().trace().on();
    auto report = [&](Finger& f, bool mouse) {
        Touch t;
        t.id = f.id;
        t.position = f.position;
        t.delta = f.position - f.last_position;
        if (f.began) {
            // A finger that went down and up between two frames is down for this one, up the next.
            t.phase = Touch::Phase::Began;
            // Movement made before the first report is not passed on as delta: a finger put down
            // at x 10 and moved to 14 begins at 14.
            t.delta = Vec2(0.0f);
            f.began = false;
            if (tracing) trace_pointer("began", t, mouse);
        } else if (f.cancelled) {
            t.phase = Touch::Phase::Cancelled;
            f.reported_end = true;
            if (tracing) trace_pointer("cancelled", t, mouse);
        } else if (f.lifted) {
            t.phase = Touch::Phase::Ended;
            f.reported_end = true;
            if (tracing) trace_pointer("ended", t, mouse);
        } else {
            t.phase = t.delta == Vec2(0.0f) ? Touch::Phase::Stationary : Touch::Phase::Moved;
        }
        f.last_position = f.position;
        pointers_.push_back(t);
    };
    for (Finger& f : fingers_) report(f, false);
    // Handed over before the mouse is added: the world's touches hold fingers only, while
    // pointers() holds the mouse as well.
    world().input().set_touches(pointers_);
    if (!mouse_.reported_end) report(mouse_, true);
    key_events_ = std::move(pending_key_events_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    pending_key_events_.clear();
}

Vec2 DeviceInput::dead_zoned(Vec2 v) const {
    const float m = glm::length(v);
    const float dz = settings.pad_dead_zone;
    if (m <= dz) return Vec2(0.0f);
    // Rescaled so that output starts from 0 at the edge of the zone instead of jumping: with 0.15,
    // a length of 0.575 gives 0.425 / 0.85 = 0.5. The cap holds diagonals, which can be longer
    // than 1, to full deflection.
    const float scaled = std::min(1.0f, (m - dz) / (1.0f - dz));
    return v / m * scaled;
}

void DeviceInput::before_input() {
    begin_frame();
    // Reopens begin_frame for the next frame.
    frame_begun_ = false;
    mix_.begin_frame();
    Input& input = world().input();

    auto held = [this](std::string_view a, std::string_view b) {
        return contains(keys_down_, a) || contains(keys_down_, b);
    };
    const bool left = held("A", "Left"), right = held("D", "Right"), up = held("W", "Up"),
               down = held("S", "Down");
    if (left || right || up || down) {
        // Opposite keys cancel out: A and D together give 1 - 1 = 0.
        mix_.add_axis("Horizontal", (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), true);
        mix_.add_axis("Vertical", (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f), true);
    }

    // Look axes are rates: the view turns by frame time × axis, so travel over time gives the
    // same turn for the same hand movement at any frame rate.
    const float dt = std::max(world().time().unscaled_delta(), 1e-3f);
    if (mouse_travel_ != Vec2(0.0f)) {
        // With the default setting, 10 pixels in 0.02 s give 10 / 0.02 * 0.003 = 1.5, and so do 5
        // pixels in 0.01 s. The floor on dt keeps a frame of zero length from dividing by zero.
        mix_.add_axis("MX", mouse_travel_.x / dt * settings.mouse_look, false);
        mix_.add_axis("MY", mouse_travel_.y / dt * settings.mouse_look, false);
    }
    // Travel is spent once; left in place it would turn the view again next frame.
    mouse_travel_ = Vec2(0.0f);

    // Sticks send events only when they move, so the stored values are added anew each frame to
    // keep a steadily held stick working.
    for (const Pad& p : pads_) {
        const Vec2 move = dead_zoned(p.sticks[0]);
        if (move != Vec2(0.0f)) {
            mix_.add_axis("Horizontal", move.x, true);
            mix_.add_axis("Vertical", move.y, true);
        }
        const Vec2 look = dead_zoned(p.sticks[1]);
        if (look != Vec2(0.0f)) {
            mix_.add_axis("MX", look.x * settings.pad_look, false);
            mix_.add_axis("MY", look.y * settings.pad_look, false);
        }
    }
    // Comes last, once keys, mouse and pads have all added their shares.
    mix_.apply(input);
}

}  // namespace ld
