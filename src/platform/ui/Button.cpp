/*
 * Counts the sources (pointers, keys) that hold a button and turns them into one hold on its
 * virtual button: the first source in begin_press takes the hold, the last one out in end_press
 * lets it go. A pointer lifted over the button doesn't run anything itself; pointer_up queues the
 * click with the Interface service, and click() is what calls the bound operations. Each
 * ButtonCall is resolved by name through find_call, which start() also runs once to report bad
 * bindings early. The holder list and the remembered button name must change together, so presses
 * and releases go through begin_press and end_press.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/ActionKeys.h"
#include "platform/input/DeviceInput.h"
#include "platform/io/SceneManager.h"
#include "platform/ui/Interface.h"

namespace ld {

void ButtonCall::describe(StructBuilder<ButtonCall>& s) {
    s.field("target", &ButtonCall::target, "The object whose component has the operation");
    s.field("method", &ButtonCall::method, "The operation's registered name");
    s.field("number", &ButtonCall::number, "Argument of an operation that takes a number");
    s.field("text", &ButtonCall::text, "Argument of an operation that takes text");
    s.field("flag", &ButtonCall::flag, "Argument of an operation that takes true or false");
    s.field("object", &ButtonCall::object, "Argument of an operation that takes an object");
}

// The counter is incremented before it is returned, so the first button gets 1. Numbers are not
// handed out again when a button goes.
uint64_t Button::next_id() {
    static uint64_t n = 0;
    return ++n;
}

// Names this button as a holder in the input mix. The id is fixed for the object's life, so the
// hold and the later release carry the same text, and two buttons with the same virtual button
// stay distinct.
std::string Button::source_id() const {
    return "button#" + std::to_string(id_);
}

// "-" has to be tested before the non-empty case, or it would be returned as a key. When `key` is
// set the view points into that string, so it must not be kept across a change of the field.
std::string_view Button::desktop_key() const {
    if (key == "-") return {};
    if (!key.empty()) return key;
    return action_keys::key_for(virtual_button);
}

void Button::set_interactable(bool on) {
    const bool changed = interactable != on;
    interactable = on;
    // Runs on every call with false, even when the flag was already off; only the trace depends on
    // a change. The flag is cleared first, and the releases pass click = false, so disabling a
    // held button never counts as a click.
    if (!on) release_all();
    if (changed && world().trace().on())
        world().trace().emit("button", {{"widget", object().path()}, {"event", "interactable"}, {"value", on}});
}

// A source that already holds the button is ignored, so a repeated press needs just one release.
// Further sources are only listed: the virtual button is already down.
void Button::begin_press(const std::string& source, const char* via) {
    if (std::find(holders_.begin(), holders_.end(), source) != holders_.end()) return;
    holders_.push_back(source);
    if (holders_.size() > 1) return;
    // The name is copied because `virtual_button` may be changed during the hold; end_press must
    // let go of the name that was actually pressed.
    held_name_ = virtual_button;
    if (!held_name_.empty())
        world().service<DeviceInput>().mix().hold_button(world().input(), held_name_, source_id());
    if (world().trace().on())
        world().trace().emit(
            "button",
            {{"widget", object().path()}, {"button", held_name_}, {"event", "press"}, {"via", via}});
}

// With "pointer0" and a key both holding, lifting the pointer removes one entry and returns false;
// when the key then ends with click = true, the list is empty and the result is true if the button
// is interactable. An unknown source changes nothing and returns false.
bool Button::end_press(std::string_view source, bool click, const char* via) {
    auto it = std::find(holders_.begin(), holders_.end(), source);
    if (it == holders_.end()) return false;
    holders_.erase(it);
    if (!holders_.empty()) return false;
    if (!held_name_.empty())
        if (DeviceInput* in = world().find_service<DeviceInput>())
            in->mix().let_go_button(world().input(), held_name_, source_id());
    if (world().trace().on())
        world().trace().emit(
            "button",
            {{"widget", object().path()}, {"button", held_name_}, {"event", "release"}, {"via", via}});
    // Cleared only after the trace above has reported the name.
    held_name_.clear();
    return click && interactable;
}

// Each pass removes the last holder, so the loop ends. The name is copied first because end_press
// takes a view and erases the very string it would point into.
void Button::release_all() {
    while (!holders_.empty()) end_press(std::string(holders_.back()), false, "cancel");
}

void Button::on_disable() {
    release_all();
}

// Writes `component` and `method` only when it returns true. `index` must be below
// on_click.size(). With `warn` false a failure is silent.
bool Button::find_call(size_t index, Component*& component, const MethodInfo*& method, bool warn) {
    const ButtonCall& call = on_click[index];
    auto problem = [&](const std::string& field, const std::string& what) {
        if (!warn) return false;
        // The key joins object path, index and field, so each faulty binding is reported under its
        // own key, such as a path followed by "/0method".
        const std::string at = object().path() + "/" + std::to_string(index) + field;
        log_warn_once("button-call:" + at, "scene \"", world().scenes().active_name(), "\": object \"",
                      object().path(), "\": field \"Button.onClick[", index, "].", field, "\": ", what);
        return false;
    };
    Object* target = call.target.get();
    if (!target) return problem("target", "no target object; the click calls nothing");
    for (const auto& c : target->components()) {
        // Components that are no longer alive or have no type information cannot supply an
        // operation; the search goes on to the next one.
        if (!c->alive() || !c->type_info()) continue;
        if (const MethodInfo* m = c->type_info()->find_method(call.method)) {
            component = c.get();
            method = m;
            return true;
        }
    }
    return problem("method", "no component of \"" + target->path() + "\" has an operation \"" + call.method +
                                 "\"; the click calls nothing");
}

// The lookups' results are dropped: they run for their warnings alone, so a wrong binding shows at
// the start and not at the first click.
void Button::start() {
    Component* c = nullptr;
    const MethodInfo* m = nullptr;
    for (size_t i = 0; i < on_click.size(); ++i) find_call(i, c, m, true);
}

void Button::click() {
    if (world().trace().on())
        world().trace().emit("button",
                             {{"widget", object().path()}, {"button", virtual_button}, {"event", "click"}});
    for (size_t i = 0; i < on_click.size(); ++i) {
        Component* c = nullptr;
        const MethodInfo* m = nullptr;
        // Looked up afresh on every click, as the target or its components may have changed since
        // start(). A binding that fails is skipped and the rest still run.
        if (!find_call(i, c, m, true)) continue;
        const ButtonCall& call = on_click[i];
        MethodArg arg;
        switch (m->arg) {
            case MethodInfo::Arg::None:
                break;
            case MethodInfo::Arg::Int:
                // lround rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
                arg = static_cast<int>(std::lround(call.number));
                break;
            case MethodInfo::Arg::Float:
                arg = call.number;
                break;
            case MethodInfo::Arg::Bool:
                arg = call.flag;
                break;
            case MethodInfo::Arg::String:
                arg = call.text;
                break;
            case MethodInfo::Arg::Object:
                arg = call.object.get();
                break;
        }
        // Traced before the call, so the record precedes whatever the operation itself traces, and
        // `call` is read before the operation can alter the bindings.
        if (world().trace().on())
            world().trace().emit("button", {{"widget", object().path()},
                                            {"event", "call"},
                                            {"target", c->object().path()},
                                            {"method", call.method}});
        m->call(*c, arg);
    }
}

// The minimum is in dp, so it is multiplied by the canvas scale: 48 dp at 2.5 pixels per dp would
// be 120 pixels. Only the touch area grows, not the drawn rectangle.
Rect Button::hit_rect(const Rect& rect, float scale) const {
    return rect.grown_to(Vec2(Interface::kMinTouchDp * scale));
}

bool Button::pointer_down(const PointerEvent& e) {
    if (!interactable) return false;
    begin_press("pointer" + std::to_string(e.pointer), e.via);
    return true;
}

// Once this returns false the pointer no longer holds the button. Sliding back on does not press
// it again, since only pointer_down adds a holder, and a later pointer_up then finds no holder and
// queues no click.
bool Button::pointer_move(const PointerEvent& e) {
    // Sliding off lets go without a click, as the finger is no longer on it.
    if (interactable && hit_rect(e.rect, e.scale).contains(e.position)) return true;
    end_press("pointer" + std::to_string(e.pointer), false, e.via);
    return false;
}

void Button::pointer_up(const PointerEvent& e, bool cancelled) {
    // A cancelled pointer still goes through end_press, so the hold ends, but it cannot click.
    const bool over = !cancelled && hit_rect(e.rect, e.scale).contains(e.position);
    if (end_press("pointer" + std::to_string(e.pointer), over, e.via))
        world().service<Interface>().queue_click(*this);
}

LD_COMPONENT(Button, c) {
    c.help("An on-screen button: holds a virtual button while pressed and calls operations when clicked");
    c.field("interactable", &Button::interactable, "A button that is not interactable does nothing");
    c.field("virtualButton", &Button::virtual_button, "The virtual button it holds while pressed (\"take\")");
    c.field("key", &Button::key,
            "Desktop key that presses it; empty: the usual key for its virtual button; - none");
    c.field("onClick", &Button::on_click, "Operations called when it is clicked: {target, method, argument}");
    c.field("pressedTint", &Button::pressed_tint, "Multiplies its image's colour while pressed");
    c.field("disabledTint", &Button::disabled_tint, "Multiplies its image's colour while not interactable");
    // Registered by name, so another button's ButtonCall can switch this one on or off with its
    // `flag`.
    c.method("SetInteractable", &Button::SetInteractable);
}

}  // namespace ld
