/*
 * Keeps the shown widgets as a flat list of nodes, parents before children and canvases by sort
 * order, and runs hit tests, keys and drawing over it. before_input() refreshes the list through
 * layout(), passes pointers and keys to widgets, runs the queued clicks and applies the input mix;
 * late_frame() lays out again, reports changed texts and sliders, and redraws the overlay if
 * something differs. rebuild() walks the whole tree, while layout() otherwise just places moved
 * nodes again. Nodes hold raw pointers that belong to one walk, so captures, key holds, clicks and
 * watched texts use Ref instead.
 */
#include "platform/ui/Interface.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/ActionKeys.h"
#include "platform/input/DeviceInput.h"
#include "platform/io/SceneManager.h"
#include "platform/render/Overlay.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ld {

Interface::Interface(World& world)
    : Service(world),
      input_(world.service<DeviceInput>()),
      screen_(world.service<Screen>()),
      default_font_name_(Font::kDefault) {}

// Until the first draw fetches the service, overlay_ is null, which drawing_is_current() takes as
// a reason to draw.
OverlayLayer& Interface::overlay() {
    if (!overlay_) overlay_ = &world().service<OverlayLayer>();
    return *overlay_;
}

Interface::~Interface() = default;

// ---- Registration -------------------------------------------------------------------------

void Interface::add_canvas(Canvas& c) {
    // A canvas added twice is listed once; a second entry would be walked, and so drawn, twice.
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}
void Interface::remove_canvas(Canvas& c) {
    std::erase(canvases_, &c);
}
void Interface::watch(Text& t) {
    // Watching again must not reset the baseline, or a change not yet reported would be lost.
    if (t.watched_) return;
    t.watched_ = true;
    t.traced_ = t.text;
    texts_.emplace_back(&t);
}

void Interface::watch(Slider& s) {
    if (s.watched_) return;
    s.watched_ = true;
    // The baseline is the constrained value, not the raw one, so a value that constrained() alters
    // counts as a difference in late_frame().
    s.traced_ = s.constrained(s.value);
    sliders_.emplace_back(&s);
}

void Interface::watch_all() {
    // Objects are kept in the order they were made: the new ones are at the end.
    const auto& objects = world().objects();
    uint64_t newest = objects_seen_;
    // Runs from the newest object back to the first one already seen: with objects_seen_ at 40 and
    // serials 38, 40, 41, 42 it looks at 42 and 41 and stops at 40. The loop compares against the
    // old mark, which is why the new one is gathered in a separate variable.
    for (auto it = objects.rbegin(); it != objects.rend() && (*it)->serial() > objects_seen_; ++it) {
        newest = std::max(newest, (*it)->serial());
        for (const auto& c : (*it)->components()) {
            if (!c->alive()) continue;
            if (auto* t = dynamic_cast<Text*>(c.get())) watch(*t);
            if (auto* s = dynamic_cast<Slider*>(c.get())) watch(*s);
        }
    }
    objects_seen_ = newest;
}

void Interface::scene_loaded() {
    watch_all();
}
void Interface::queue_click(Button& b) {
    clicks_.emplace_back(&b);
}

void Interface::set_default_font(std::string name) {
    default_font_name_ = std::move(name);
    // Dropping both the font and the failure mark lets default_font() try the new name, and the
    // forced redraw does not depend on a text noticing the change.
    default_font_.reset();
    default_font_failed_ = false;
    redraw_next_ = true;
}

const Font* Interface::default_font() {
    // A failed load is remembered as well, so a missing font is not looked for again at each call
    // until set_default_font() is used.
    if (!default_font_ && !default_font_failed_) {
        std::string error;
        default_font_ = world().assets().load<Font>(default_font_name_, &error);
        if (!default_font_) {
            default_font_failed_ = true;
            log_warn_once("default-font:" + default_font_name_, error,
                          "; texts without a font of their own are not drawn");
        }
    }
    return default_font_.get();
}

// These lists refer to one another by position: index_, arrangers_ and buttons_ hold node indices,
// and nodes hold ranges of graphics_. They are emptied together so that no index outlives what it
// points at.
void Interface::forget_layout() {
    nodes_.clear();
    index_.clear();
    graphics_.clear();
    laid_canvases_.clear();
    arrangers_.clear();
    buttons_.clear();
    shown_texts_.clear();
    shown_images_.clear();
    other_graphics_.clear();
    modal_start_ = 0;
    modal_shown_ = false;
}

Rect Interface::safe_area() const {
    const float w = static_cast<float>(screen_.width()), h = static_cast<float>(screen_.height());
    // Insets count inwards from each edge, with y upwards: a 1000 x 500 screen with 40 left and
    // right and 20 at the bottom gives (40, 20) to (960, 500). Insets that leave no area fall back
    // to the whole screen.
    const Rect safe{{screen_.safe_left, screen_.safe_bottom}, {w - screen_.safe_right, h - screen_.safe_top}};
    return safe.width() <= 0.0f || safe.height() <= 0.0f ? Rect{{0.0f, 0.0f}, {w, h}} : safe;
}

void Interface::scene_unloaded() {
    forget_layout();
    walked_hierarchy_ = 0;
    redraw_next_ = true;
    // Dropped without telling the widgets: no pointer_up(), end_press() or click reaches the old
    // scene from here.
    captures_.clear();
    key_holds_.clear();
    clicks_.clear();
}

// ---- Layout -------------------------------------------------------------------------------

namespace {

// The canvases laid out on their own, lowest sort order first: a canvas inside another one's
// widgets is laid out as part of it.
void root_canvases(const std::vector<Canvas*>& canvases, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : canvases) {
        if (!c->active_and_enabled()) continue;
        const Object* p = c->object().parent();
        while (p && !p->get_component<Canvas>()) p = p->parent();
        // The climb ended at the top without meeting another canvas, so this one is a root.
        if (!p) out.push_back(c);
    }
    // Stable, so canvases of equal sort order keep the order they were added in, which decides who
    // is drawn on top and hit first.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
}

}  // namespace

void Interface::layout() {
    const Screen& screen = screen_;
    const Rect safe = safe_area();

    // The tree of widgets stands as it was walked unless something was shown, hidden, added or
    // removed, the screen changed or a canvas fits it differently.
    bool current = walked_hierarchy_ == world().hierarchy_version() && walked_width_ == screen.width() &&
                   walked_height_ == screen.height() && walked_safe_ == safe;
    // The canvases are raw pointers, so they are read only after the hierarchy version has
    // matched.
    if (current)
        for (const CanvasState& lc : laid_canvases_)
            if (!lc.same_as(*lc.canvas)) current = false;
    if (!current) {
        rebuild();
        return;
    }
    // Sliders and sticks move their parts; that, the setters and object moves mark the layout.
    for (size_t i : arrangers_) {
        // Arranging comes before the change counts are compared, so that the parts moved here are
        // placed in this same pass and not one layout later.
        Node& n = nodes_[i];
        if (n.slider && n.slider->enabled()) n.slider->arrange();
        if (n.joystick && n.joystick->enabled()) n.joystick->arrange();
    }
    if (world().watched_local_changes() == seen_local_changes_ && widget_changes_ == seen_widget_changes_) return;
    seen_local_changes_ = world().watched_local_changes();
    seen_widget_changes_ = widget_changes_;
    // Each widget is placed again only when its own placement or its parent's rectangle changed.
    moved_.assign(nodes_.size(), 0);
    // Parents come before their children in nodes_, so one forward pass carries a move all the way
    // down: a moved panel is marked in moved_, and its children are placed again even if their own
    // placement is unchanged.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        Node& n = nodes_[i];
        // A canvas's own rectangle comes from its fit, which is made again only in rebuild().
        if (n.parent < 0) continue;
        const Placement now = placement_of(n);
        if (!moved_[static_cast<size_t>(n.parent)] && now == n.placed) continue;
        n.placed = now;
        const Rect before = n.rect;
        place(n, nodes_[static_cast<size_t>(n.parent)].rect);
        // A new placement that yields the same rectangle stops here: the children are left alone
        // and nothing needs redrawing.
        if (n.rect != before) {
            moved_[i] = 1;
            changed_since_draw_ = true;
        }
    }
}

void Interface::rebuild() {
    forget_layout();
    // Started before the walk, since walk() registers each object under this watch.
    local_watch_ = world().begin_local_watch();
    const Screen& screen = screen_;
    const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
    const Rect safe = safe_area();
    std::vector<Canvas*> order;
    root_canvases(canvases_, order);
    for (Canvas* c : order) {
        // Fitting comes first because walk() reads the canvas's scale and screen rectangle.
        c->fit(w, h, safe);
        // With several modal canvases the last in sort order wins. If canvases of 10, 5 and 8
        // nodes are shown and the second is modal, modal_start_ is 10: the first 10 nodes are shut
        // off, while the canvas above the modal one still takes input.
        if (c->modal) {
            modal_start_ = nodes_.size();
            modal_shown_ = true;
        }
        laid_canvases_.push_back(CanvasState{c, c->reference_resolution, static_cast<int>(c->scale_mode), c->match,
                                             c->scale_factor, c->use_safe_area, c->sort_order, c->modal});
        walk(c->object(), -1, laid_canvases_.size() - 1, true);
    }
    walked_hierarchy_ = world().hierarchy_version();
    // Read after the walk, so the moves that sliders and sticks make during it do not cause
    // another pass in the next layout().
    seen_local_changes_ = world().watched_local_changes();
    seen_widget_changes_ = widget_changes_;
    walked_width_ = screen.width();
    walked_height_ = screen.height();
    walked_safe_ = safe;
    changed_since_draw_ = true;
}

bool Interface::CanvasState::same_as(const Canvas& c) const {
    return c.reference_resolution == reference && static_cast<int>(c.scale_mode) == scale_mode &&
           c.match == match && c.scale_factor == scale_factor && c.use_safe_area == use_safe_area &&
           c.sort_order == sort_order && c.modal == modal;
}

Interface::Placement Interface::placement_of(const Node& n) const {
    Placement p;
    // A widget without a RectTransform keeps the default placement, which compares equal each
    // time, so it is placed again only when its parent moves.
    if (const RectTransform* rt = n.rect_transform) {
        p.anchor_min = rt->anchor_min;
        p.anchor_max = rt->anchor_max;
        p.pivot = rt->pivot;
        p.position = rt->anchored_position;
        p.size = rt->size;
        // Only x and y are kept; a change in depth alone does not place the widget again.
        const Vec3 lp = n.object->local_position(), ls = n.object->local_scale();
        p.local_position = Vec2(lp.x, lp.y);
        p.local_scale = Vec2(ls.x, ls.y);
        // Kept apart from the pin's position so that a pin at (0, 0) differs from no pin.
        p.pinned = rt->pin_.has_value();
        if (rt->pin_) p.pin = *rt->pin_;
    }
    return p;
}

void Interface::place(Node& n, const Rect& parent) {
    // Without a RectTransform a widget fills its parent's rectangle. A root keeps the canvas's
    // rectangle even if it has one, but still records it there.
    n.rect = parent;
    if (RectTransform* rt = n.rect_transform) {
        if (n.parent >= 0) n.rect = rt->place_in(parent, n.scale);
        rt->screen_rect_ = n.rect;
    }
}

// Goes depth first, so a node's index is also its drawing order: a parent lies under its children,
// and earlier siblings under later ones. An inactive object ends the walk for its whole subtree.
void Interface::walk(Object& o, int parent, size_t canvas, bool root) {
    if (!o.active_in_scene()) return;
    Node n;
    n.object = &o;
    n.parent = root ? -1 : parent;
    n.canvas = canvas;
    n.scale = laid_canvases_[canvas].canvas->scale();
    // The object's graphics form one unbroken range because they are all collected before a child
    // is walked.
    n.graphics_begin = static_cast<uint32_t>(graphics_.size());
    bool button_seen = false;
    for (const auto& c : o.components()) {
        if (!c->alive() || c->destroy_pending()) continue;
        Component* comp = c.get();
        // These three are taken even when disabled; for sliders and joysticks, enabled() is asked
        // where they are used.
        if (!n.rect_transform) n.rect_transform = dynamic_cast<RectTransform*>(comp);
        if (!n.slider) n.slider = dynamic_cast<Slider*>(comp);
        if (!n.joystick) n.joystick = dynamic_cast<Joystick*>(comp);
        // The first button counts, while it is enabled.
        if (auto* button = dynamic_cast<Button*>(comp); button && !button_seen) {
            button_seen = true;
            if (comp->enabled()) n.button = button;
        }
        if (!comp->enabled()) continue;
        // The first enabled handler gets the pointers; further ones on the same object get none.
        if (!n.handler)
            if (auto* h = dynamic_cast<PointerHandler*>(comp)) {
                n.handler = h;
                n.handler_component = comp;
            }
        if (auto* g = dynamic_cast<Graphic*>(comp)) {
            graphics_.push_back(g);
            // Sorted by type for drawing_is_current(), which calls the Text and Image versions of
            // changed_since_drawn() by name. A subclass of either lands in its base's list, so an
            // override of that method would not be asked there.
            if (auto* t = dynamic_cast<Text*>(g))
                shown_texts_.push_back(t);
            else if (auto* i = dynamic_cast<Image*>(g))
                shown_images_.push_back(i);
            else
                other_graphics_.push_back(g);
        }
    }
    n.graphics_end = static_cast<uint32_t>(graphics_.size());
    n.placed = placement_of(n);
    place(n, root ? laid_canvases_[canvas].canvas->screen_rect() : nodes_[static_cast<size_t>(parent)].rect);
    // Widgets that move their own parts do so before the parts are placed.
    if (n.slider && n.slider->enabled()) n.slider->arrange();
    if (n.joystick && n.joystick->enabled()) n.joystick->arrange();
    // Children are given an index and not a reference, because nodes_ may move in memory as they
    // are added.
    const int self = static_cast<int>(nodes_.size());
    index_[&o] = nodes_.size();
    if (n.slider || n.joystick) arrangers_.push_back(nodes_.size());
    if (n.button) buttons_.push_back(nodes_.size());
    o.watch_local(local_watch_);
    nodes_.push_back(n);
    for (Object* child : o.children()) walk(*child, self, canvas, false);
}

const Interface::Node* Interface::node_of(const Object& o) const {
    auto it = index_.find(&o);
    // The pointer leads into nodes_ and holds until the next rebuild; null means the object is not
    // shown.
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

std::optional<Rect> Interface::rect_of(const Object& o) const {
    if (const Node* n = node_of(o)) return n->rect;
    return std::nullopt;
}

float Interface::scale_of(const Object& o) const {
    const Node* n = node_of(o);
    return n ? n->scale : 0.0f;
}

bool Interface::blocks(const Node& n) const {
    // Taking touches is a plain field of the graphics: read when a touch lands.
    for (uint32_t k = n.graphics_begin; k < n.graphics_end; ++k)
        if (graphics_[k]->raycast_target) return true;
    return false;
}

const Interface::Node* Interface::hit(Vec2 p) const {
    // Goes backwards because the last drawn lies on top. The test happens before the decrement, so
    // three nodes with modal_start_ 0 are visited as 2, 1, 0 and the unsigned index does not wrap
    // inside the loop.
    for (size_t i = nodes_.size(); i-- > modal_start_;) {
        const Node& n = nodes_[i];
        // A node without a handler can still end the search through a graphic that takes touches.
        // The touch is not passed on to a parent's handler, so a label covering its button needs
        // raycast_target off for the button to be reached.
        if (!n.handler && !blocks(n)) continue;
        const Rect area = n.handler ? n.handler->hit_rect(n.rect, n.scale) : n.rect;
        if (area.contains(p)) return &n;
    }
    // A modal canvas keeps the touch from everything under it.
    return modal_shown_ ? &nodes_[modal_start_] : nullptr;
}

Object* Interface::widget_at(Vec2 p) const {
    const Node* n = hit(p);
    return n ? n->object : nullptr;
}

// ---- Input --------------------------------------------------------------------------------

void Interface::before_input() {
    // Hit tests and node lookups below rely on rectangles and nodes that match the present
    // hierarchy.
    layout();
    handle_pointers();
    handle_keys();
    // Buttons made not interactable by a plain field write let go here.
    for (size_t i : buttons_)
        if (Button* b = nodes_[i].button; !b->interactable && b->pressed()) b->release_all();
    // Moved out first, so a click that queues another or unloads the scene does not alter the list
    // being run; a click queued meanwhile waits for the next frame.
    std::vector<Ref<Component>> clicks = std::move(clicks_);
    clicks_.clear();
    for (const Ref<Component>& r : clicks)
        if (auto* b = dynamic_cast<Button*>(r.get())) b->click();
    // Comes last, so that presses, releases and clicks handled above reach the world's input in
    // the same frame.
    input_.mix().apply(world().input());
}

void Interface::handle_pointers() {
    const DeviceInput& in = input_;
    const float dt = world().time().unscaled_delta();
    auto find_capture = [this](int pointer) {
        return std::find_if(captures_.begin(), captures_.end(),
                            [pointer](const Capture& c) { return c.pointer == pointer; });
    };
    // A widget that is no longer shown (hidden, destroyed, switched off, its canvas gone) loses
    // its pointers as if they had been cancelled.
    std::erase_if(captures_, [this](const Capture& c) {
        Component* w = c.widget.get();
        if (w && w->active_and_enabled() && node_of(w->object())) return false;
        if (auto* h = dynamic_cast<PointerHandler*>(w)) {
            // Only the pointer id is filled in here, so a handler must not count on a position or
            // rectangle when it is told of a cancel.
            PointerEvent e;
            e.pointer = c.pointer;
            h->pointer_up(e, true);
        }
        return true;
    });
    for (const Touch& p : in.pointers()) {
        PointerEvent e;
        e.pointer = p.id;
        e.position = p.position;
        e.delta = p.delta;
        e.dt = dt;
        e.via = p.id == DeviceInput::kMousePointer ? "mouse" : "touch";
        auto cap = find_capture(p.id);
        if (p.phase == Touch::Phase::Began) {
            if (cap != captures_.end()) captures_.erase(cap);
            const Node* n = hit(p.position);
            if (!n || !n->handler) continue;
            e.rect = n->rect;
            e.scale = n->scale;
            // A handler that returns false declines the pointer: nothing is captured, and its
            // later moves and end go nowhere.
            if (n->handler->pointer_down(e))
                captures_.push_back(Capture{p.id, Ref<Component>(n->handler_component)});
            continue;
        }
        // A pointer that came down on no handler stays ignored until it is lifted, even if it
        // slides onto a button.
        if (cap == captures_.end()) continue;
        Component* widget = cap->widget.get();
        const Node* n = widget ? node_of(widget->object()) : nullptr;
        auto* handler = dynamic_cast<PointerHandler*>(widget);
        if (!n || !handler) {
            captures_.erase(cap);
            continue;
        }
        // Taken from the present layout, so a widget that moves while held gets its new rectangle.
        e.rect = n->rect;
        e.scale = n->scale;
        if (p.phase == Touch::Phase::Ended || p.phase == Touch::Phase::Cancelled) {
            // The capture is gone before the handler runs, so nothing here uses the iterator after
            // widget code has had its turn.
            captures_.erase(cap);
            handler->pointer_up(e, p.phase == Touch::Phase::Cancelled);
        } else if (!handler->pointer_move(e)) {
            captures_.erase(find_capture(p.id));
        }
    }
    // Pointers that vanished without an end (the device list was reset) end as cancelled.
    std::erase_if(captures_, [&](const Capture& c) {
        const bool present = std::any_of(in.pointers().begin(), in.pointers().end(),
                                         [&](const Touch& t) { return t.id == c.pointer; });
        if (present) return false;
        if (auto* h = dynamic_cast<PointerHandler*>(c.widget.get())) {
            PointerEvent e;
            e.pointer = c.pointer;
            h->pointer_up(e, true);
        }
        return true;
    });
}

void Interface::handle_keys() {
    const DeviceInput& in = input_;
    for (const DeviceInput::KeyEvent& k : in.key_events()) {
        const char* via = k.device == DeviceInput::Device::Gamepad ? "pad" : "key";
        // The prefix keeps a keyboard key and a pad button of the same name apart, as in "key:A"
        // and "pad:A", so letting go of one does not end the other's press.
        const std::string source = std::string(via) + ":" + k.key;
        if (k.down) {
            // Each interactable button that stands for the key is pressed, not just the topmost;
            // those before modal_start_ are skipped.
            for (size_t i = modal_start_; i < nodes_.size(); ++i) {
                Button* b = nodes_[i].button;
                if (!b || !b->interactable || b->desktop_key() != k.key) continue;
                b->begin_press(source, via);
                key_holds_.push_back(KeyHold{k.key, source, Ref<Component>(b)});
            }
            continue;
        }
        // Release goes by the recorded holds and not by the nodes, so a button pressed before a
        // modal canvas opened over it still gets its end.
        for (auto it = key_holds_.begin(); it != key_holds_.end();) {
            if (it->source != source) {
                ++it;
                continue;
            }
            if (auto* b = dynamic_cast<Button*>(it->button.get()))
                if (b->end_press(source, !k.cancelled, via)) queue_click(*b);
            it = key_holds_.erase(it);
        }
    }
    // A button hidden while its key is held lets go without a click.
    std::erase_if(key_holds_, [this](const KeyHold& h) {
        auto* b = dynamic_cast<Button*>(h.button.get());
        if (b && b->active_and_enabled() && node_of(b->object())) return false;
        if (b) b->end_press(h.source, false, "cancel");
        return true;
    });
}

// ---- Drawing ------------------------------------------------------------------------------

void Interface::late_frame() {
    layout();
    // Objects made since the last look (templates) may bring hidden texts of their own.
    if (const auto& objects = world().objects(); !objects.empty() && objects.back()->serial() > objects_seen_)
        watch_all();
    // Changed texts and sliders are traced; the gone are dropped, in one pass.
    std::erase_if(texts_, [](const Ref<Text>& r) {
        Text* t = r.get();
        if (!t) return true;
        if (t->text.size() != t->traced_.size() || t->text != t->traced_) t->report_change();
        return false;
    });
    std::erase_if(sliders_, [](const Ref<Slider>& r) {
        Slider* s = r.get();
        if (!s) return true;
        if (s->value != s->traced_) s->report_change();
        return false;
    });
    // Has to come before draw(), which clears the flag. Warnings are told apart by their whole
    // text, sizes included, so a button that shrinks from 40 to 30 dp is reported again.
    if (changed_since_draw_)
        for (const std::string& problem : touch_target_problems())
            log_warn_once("touch-target:" + problem, "scene \"", world().scenes().active_name(), "\": ", problem);
    if (!drawing_is_current()) draw();
}

bool Interface::drawing_is_current() const {
    if (changed_since_draw_ || redraw_next_ || !overlay_) return false;
    // The version was noted at the end of draw(), so a difference means the overlay was altered
    // since.
    if (overlay_->version() != drawn_overlay_version_) return false;
    // A change of device changes the key labels, which no graphic would report.
    if (static_cast<int>(input_.last_device()) != drawn_device_) return false;
    for (size_t i : buttons_)
        if (nodes_[i].button->tint() != nodes_[i].tint_drawn) return false;
    // Texts and images, the graphics a HUD is made of, are asked without a virtual call.
    for (const Text* t : shown_texts_)
        if (t->Text::changed_since_drawn()) return false;
    for (const Image* i : shown_images_)
        if (i->Image::changed_since_drawn()) return false;
    for (const Graphic* g : other_graphics_)
        if (g->changed_since_drawn()) return false;
    return true;
}

std::vector<std::string> Interface::touch_target_problems() const {
    // Buttons under a shown modal canvas cannot be touched, so they crowd nothing.
    std::vector<const Node*> shown;
    for (size_t i = modal_start_; i < nodes_.size(); ++i)
        if (nodes_[i].button) shown.push_back(&nodes_[i]);
    std::vector<std::string> problems;
    auto dp = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    for (size_t i = 0; i < shown.size(); ++i) {
        const Node& a = *shown[i];
        // Pixels over scale give dp: 96 pixels at scale 2 are 48 dp.
        const Vec2 size = a.rect.size() / a.scale;
        // The half dp matches the rounding in the message: 47.6 passes, while 47.4 is reported and
        // printed as 47.
        if (size.x < kMinTouchDp - 0.5f || size.y < kMinTouchDp - 0.5f)
            problems.push_back("button \"" + a.object->path() + "\" is " + dp(size.x) + " x " + dp(size.y) +
                               " dp; touch targets need at least 48 dp");
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Node& b = *shown[j];
            // A button inside another overlaps it by design, so the pair is not measured.
            if (a.object->is_descendant_of(*b.object) || b.object->is_descendant_of(*a.object)) continue;
            // Where the scales differ, the smaller one counts, which is the lenient choice: 16
            // pixels between scales 2 and 3 make 8 dp and pass, where dividing by 3 would give
            // about 5.
            const float gap = Rect::gap(a.rect, b.rect) / std::min(a.scale, b.scale);
            if (gap < kTouchGapDp - 0.5f)
                problems.push_back("buttons \"" + a.object->path() + "\" and \"" + b.object->path() +
                                   "\" are " + dp(gap) + " dp apart; touch targets need 8 dp between them");
        }
    }
    return problems;
}

void Interface::draw_key_label(const Node& n, std::string_view label) {
    const Font* font = default_font();
    if (!font || label.empty()) return;
    OverlayLayer& overlay = this->overlay();
    const Graphic::DrawContext ctx{overlay, n.scale, Color{}, world().time().frame()};
    // Scale 2 gives 22 pixels; very small scales stop at 6.
    const int px = std::max(6, static_cast<int>(std::lround(11.0f * n.scale)));
    const float width = font->width(label, static_cast<float>(px));
    // The label ends 4 dp inside the right edge, and its ascent reaches to 3 dp below the top.
    // Rounding puts the pen on whole pixels.
    const Vec2 pen(std::round(n.rect.max.x - width - 4.0f * n.scale),
                   std::round(n.rect.max.y - font->ascent(static_cast<float>(px)) - 3.0f * n.scale));
    std::vector<Text::PlacedGlyph> glyphs;
    Text::place_line(*font, label, pen, px, ctx.frame, glyphs);
    // Four dark copies, shifted by at least one pixel each way, form an outline; the light copy
    // must come after them to lie on top.
    const float o = std::max(1.0f, n.scale);
    for (Vec2 d : {Vec2(o, 0), Vec2(-o, 0), Vec2(0, o), Vec2(0, -o)})
        Text::draw_glyphs(ctx, *font, glyphs, d, Color{0.0f, 0.0f, 0.0f, 0.9f});
    Text::draw_glyphs(ctx, *font, glyphs, Vec2(0.0f), Color{1.0f, 0.95f, 0.7f, 1.0f});
}

std::string_view Interface::key_label(const Button& button) const {
    // Key labels only once a keyboard or a pad is in use: on a phone they would be clutter.
    const DeviceInput* devices = world().find_service<DeviceInput>();
    // With no device service the label is empty, as it is for touch.
    const DeviceInput::Device device = devices ? devices->last_device() : DeviceInput::Device::Touch;
    if (device == DeviceInput::Device::Touch) return {};
    const std::string_view key = button.desktop_key();
    return device == DeviceInput::Device::Gamepad ? action_keys::pad_button_for_key(key) : key;
}

void Interface::draw() {
    OverlayLayer& overlay = this->overlay();
    overlay.clear();
    const DeviceInput::Device device = input_.last_device();
    const uint64_t frame = world().time().frame();
    bool atlas_full = false;
    for (Node& n : nodes_) {
        const Color tint = n.button ? n.button->tint() : Color{};
        // Remembered so that drawing_is_current() can notice a tint that changed without a layout
        // change.
        n.tint_drawn = tint;
        // The tint reaches the graphics on the button's own object; those on child objects are
        // drawn with their own node's tint.
        Graphic::DrawContext ctx{overlay, n.scale, tint, frame};
        ctx.atlas_full = &atlas_full;
        for (uint32_t k = n.graphics_begin; k < n.graphics_end; ++k) graphics_[k]->draw(ctx, n.rect);
        // Drawn before the child nodes, so a child's graphic can cover the label.
        if (n.button) draw_key_label(n, key_label(*n.button));
    }
    changed_since_draw_ = false;
    // Glyphs that did not fit this frame are drawn in the next, when the atlas starts over.
    redraw_next_ = atlas_full;
    // Read after everything is drawn; an earlier value would make this drawing look like a foreign
    // change and force a redraw every frame.
    drawn_overlay_version_ = overlay.version();
    drawn_device_ = static_cast<int>(device);
}

}  // namespace ld
