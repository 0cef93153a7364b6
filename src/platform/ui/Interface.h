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
class DeviceInput;
class OverlayLayer;
class Screen;
class Font;
class Graphic;
class Image;
class Joystick;
class Object;
class PointerHandler;
class RectTransform;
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
//
// Only what changed is laid out and drawn: the widget tree is walked again when widgets are
// shown, hidden, added or removed, or the screen or a canvas changes; otherwise each widget's
// rectangle is placed again only when its own placement or its parent's rectangle changed, and
// the overlay is left as it is while no rectangle, text, image or button tint changed.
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
    // A widget's placement was set in code (RectTransform's setters).
    void widget_changed() noexcept { ++widget_changes_; }

private:
    // What places a widget inside its parent's rectangle.
    struct Placement {
        Vec2 anchor_min{0.0f}, anchor_max{0.0f}, pivot{0.0f}, position{0.0f}, size{0.0f};
        Vec2 local_position{0.0f}, local_scale{0.0f};
        bool pinned = false;
        Vec2 pin{0.0f};
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    struct Node {
        Object* object = nullptr;
        Rect rect;
        float scale = 1.0f;
        PointerHandler* handler = nullptr;
        Component* handler_component = nullptr;
        Button* button = nullptr;
        int parent = -1;  // node index; -1 for a canvas's own object
        size_t canvas = 0;
        RectTransform* rect_transform = nullptr;
        Slider* slider = nullptr;
        Joystick* joystick = nullptr;
        uint32_t graphics_begin = 0, graphics_end = 0;  // in graphics_
        Placement placed;
        Color tint_drawn;
    };
    // A canvas as it was laid out: what its fit was made from.
    struct CanvasState {
        Canvas* canvas = nullptr;
        Vec2 reference{0.0f};
        int scale_mode = 0;
        float match = 0.0f, scale_factor = 0.0f;
        bool use_safe_area = false;
        int sort_order = 0;
        bool modal = false;
        bool same_as(const Canvas& c) const;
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
    void rebuild();
    void forget_layout();
    Rect safe_area() const;
    void walk(Object& object, int parent, size_t canvas, bool root);
    void place(Node& node, const Rect& parent);
    Placement placement_of(const Node& node) const;
    bool layout_is_current();
    bool drawing_is_current() const;
    void watch_all();
    const Node* node_of(const Object& object) const;
    const Node* hit(Vec2 p) const;
    bool blocks(const Node& node) const;
    void handle_pointers();
    void handle_keys();
    void draw();
    OverlayLayer& overlay();
    void draw_key_label(const Node& node, std::string_view label);

    DeviceInput& input_;
    const Screen& screen_;
    OverlayLayer* overlay_ = nullptr;
    std::vector<Canvas*> canvases_;
    std::vector<Ref<Text>> texts_;
    std::vector<Ref<Slider>> sliders_;
    uint64_t objects_seen_ = 0;  // the newest object whose texts are watched
    std::vector<Node> nodes_;
    std::vector<Graphic*> graphics_;
    std::vector<CanvasState> laid_canvases_;
    std::vector<char> moved_;  // per node, in this layout
    // What the node tree was walked for: the hierarchy, the screen and the canvases.
    uint64_t walked_hierarchy_ = 0;
    uint64_t local_watch_ = 0;
    uint64_t seen_local_changes_ = 0, widget_changes_ = 0, seen_widget_changes_ = 0;
    std::vector<size_t> arrangers_;  // nodes of sliders and joysticks, which move their parts
    std::vector<size_t> buttons_;    // nodes of shown buttons
    std::vector<const Text*> shown_texts_;
    std::vector<const Image*> shown_images_;
    std::vector<const Graphic*> other_graphics_;
    int walked_width_ = -1, walked_height_ = -1;
    Rect walked_safe_;
    bool changed_since_draw_ = true;
    bool redraw_next_ = true;
    uint64_t drawn_overlay_version_ = 0;
    int drawn_device_ = -1;
    std::vector<std::string> touch_problems_;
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
