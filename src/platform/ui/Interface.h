#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Service.h"
#include "platform/ui/Rect.h"

namespace ld {

class Button;
class Canvas;
class Component;
class Font;
class Object;
class PointerHandler;
class Slider;
class Text;

// The interface: lays out every canvas for the screen, gives pointers and action keys to the
// widgets under them, and draws the widgets on the overlay layer. A widget is shown exactly while
// its object is active in the scene (and its canvas is). Headless runs lay out and hit-test the
// same way, so tests can tap a button's rectangle.
//
// A modal canvas, while shown, takes every pointer that comes down (on a widget of its own or not)
// and is the only one whose buttons keys press.
//
// In a frame: before input, the layout of the screen as it is, then each pointer that came down
// goes to the topmost widget under it and every held pointer to the widget that has it, then keys
// press the shown buttons they stand for; clicks run after all of that. After the frame's steps,
// the layout again (for what the frame changed), the traces of changed texts and sliders, and the
// drawing.
class Interface : public Service {
public:
    static constexpr float kMinTouchDp = 48.0f;  // buttons take touches over at least this square
    static constexpr float kTouchGapDp = 8.0f;   // between buttons shown at the same time

    explicit Interface(World& world);
    ~Interface() override;
    // After the devices, before the world latches input.
    int order() const override { return -100; }
    void before_input() override;
    void late_frame() override;
    void scene_unloaded() override;
    void scene_loaded() override;

    void layout();
    // Where a shown widget's object was laid out, in screen pixels; none while it is not shown.
    std::optional<Rect> rect_of(const Object& object) const;
    // Screen pixels per dp where the object is shown; 0 while it is not.
    float scale_of(const Object& object) const;
    // The widget a pointer at `p` would reach: the topmost that takes pointers or blocks them.
    Object* widget_at(Vec2 p) const;

    // The font of texts that name none (fonts/DejaVuSans unless set); none when it cannot be
    // loaded, which is reported once.
    const Font* default_font();
    void set_default_font(std::string name);

    // The key a button shows as its label now: its desktop key once a keyboard or a mouse is in
    // use (or expected), its gamepad button once a pad is, nothing while the player uses touch.
    std::string_view key_label(const Button& button) const;

    // Shown buttons smaller than 48 dp, or closer than 8 dp to another shown one. Each is also
    // reported once as a warning as it first appears.
    std::vector<std::string> touch_target_problems() const;

    // Engine side.
    void add_canvas(Canvas& canvas);
    void remove_canvas(Canvas& canvas);
    // Texts and sliders whose changes are traced, from the value they have now. Those of a
    // loaded scene are watched from its authored values, also while hidden.
    void watch(Text& text);
    void watch(Slider& slider);
    void queue_click(Button& button);

private:
    struct Node {
        Object* object = nullptr;
        Rect rect;
        float scale = 1.0f;
        PointerHandler* handler = nullptr;
        Component* handler_component = nullptr;
        Button* button = nullptr;
        bool blocks = false;
    };
    struct Capture {
        int pointer = 0;
        Ref<Component> widget;
    };
    struct KeyHold {
        std::string key;
        std::string source;
        Ref<Component> button;
    };
    void walk(Object& object, const Rect& parent, float scale, bool root);
    void watch_all();
    const Node* node_of(const Object& object) const;
    const Node* hit(Vec2 p) const;
    void handle_pointers();
    void handle_keys();
    void draw();
    void draw_key_label(const Node& node, std::string_view label);

    std::vector<Canvas*> canvases_;
    std::vector<Ref<Text>> texts_;
    std::vector<Ref<Slider>> sliders_;
    size_t objects_seen_ = 0;
    std::vector<Node> nodes_;
    bool modal_shown_ = false;
    size_t modal_start_ = 0;  // nodes before it belong to canvases under the shown modal one
    std::unordered_map<const Object*, size_t> index_;
    std::vector<Capture> captures_;
    std::vector<KeyHold> key_holds_;
    std::vector<Ref<Component>> clicks_;
    std::string default_font_name_;
    std::shared_ptr<const Font> default_font_;
    bool default_font_failed_ = false;
};

}  // namespace ld
