#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/ui/PointerHandler.h"

namespace ld {

// An operation a button calls when clicked: a method registered by the target object's component
// (the first component that has one of that name), with the argument the method takes taken from
// `number` (int or float), `text`, `flag` or `object`.
struct ButtonCall {
    static constexpr const char* kStructName = "ButtonCall";
    Ref<Object> target;
    std::string method;
    float number = 0.0f;
    std::string text;
    bool flag = false;
    Ref<Object> object;
    static void describe(StructBuilder<ButtonCall>& s);
};

// An on-screen button. While a finger (or the mouse, or its key) holds it, it holds the virtual
// button it carries, so the game reads it as pressed in the first frame, held while the finger is
// on it and released when the finger lifts or slides off. Lifting the finger over it is a click,
// which calls its bound operations. A button that is not interactable does nothing (and keeps the
// touch from what lies below). Hiding it or making it not interactable lets go at once.
class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    std::string virtual_button;  // "" for a button that only calls operations
    std::string key;             // desktop key; "" the usual one for its virtual button, "-" none
    std::vector<ButtonCall> on_click;
    Color pressed_tint{0.7f, 0.7f, 0.7f, 1.0f};
    Color disabled_tint{1.0f, 1.0f, 1.0f, 0.45f};

    bool pressed() const noexcept { return !holders_.empty(); }
    // A change is traced as "button" {widget, event: interactable, value}.
    void set_interactable(bool on);
    void SetInteractable(bool on) { set_interactable(on); }
    // The desktop key that presses it, shown as its label; "" for none.
    std::string_view desktop_key() const;
    Color tint() const {
        if (!interactable) return disabled_tint;
        return pressed() ? pressed_tint : Color{};
    }

    // Engine side: a pointer or a key takes hold / lets go. `via`: "touch", "mouse", "key", "pad".
    void begin_press(const std::string& source, const char* via);
    // True when this was a click: the last holder let go over the button.
    bool end_press(std::string_view source, bool click, const char* via);
    void release_all();
    // Runs the bound operations.
    void click();

    Rect hit_rect(const Rect& rect, float scale) const override;
    bool pointer_down(const PointerEvent& e) override;
    bool pointer_move(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e, bool cancelled) override;

    void start() override;
    void on_disable() override;

private:
    bool find_call(size_t index, Component*& component, const MethodInfo*& method, bool warn);
    std::string source_id() const;

    std::vector<std::string> holders_;
    std::string held_name_;
    uint64_t id_ = next_id();
    static uint64_t next_id();
};

}  // namespace ld
