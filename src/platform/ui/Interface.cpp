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
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ld {

Interface::Interface(World& world) : Service(world), default_font_name_(Font::kDefault) {
    world.service<DeviceInput>();
}

Interface::~Interface() = default;

// ---- Registration -------------------------------------------------------------------------

void Interface::add_canvas(Canvas& c) {
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}
void Interface::remove_canvas(Canvas& c) {
    std::erase(canvases_, &c);
}
void Interface::watch(Text& t) {
    if (t.watched_) return;
    t.watched_ = true;
    t.traced_ = t.text;
    texts_.emplace_back(&t);
}

void Interface::watch(Slider& s) {
    if (s.watched_) return;
    s.watched_ = true;
    s.traced_ = s.constrained(s.value);
    sliders_.emplace_back(&s);
}

void Interface::watch_all() {
    objects_seen_ = world().objects().size();
    for (const auto& o : world().objects())
        for (const auto& c : o->components()) {
            if (!c->alive()) continue;
            if (auto* t = dynamic_cast<Text*>(c.get())) watch(*t);
            if (auto* s = dynamic_cast<Slider*>(c.get())) watch(*s);
        }
}

void Interface::scene_loaded() {
    watch_all();
}
void Interface::queue_click(Button& b) {
    clicks_.emplace_back(&b);
}

void Interface::set_default_font(std::string name) {
    default_font_name_ = std::move(name);
    default_font_.reset();
    default_font_failed_ = false;
}

const Font* Interface::default_font() {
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

void Interface::scene_unloaded() {
    nodes_.clear();
    index_.clear();
    captures_.clear();
    key_holds_.clear();
    clicks_.clear();
}

// ---- Layout -------------------------------------------------------------------------------

void Interface::layout() {
    nodes_.clear();
    index_.clear();
    modal_start_ = 0;
    modal_shown_ = false;
    const Screen& screen = world().service<Screen>();
    const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
    Rect safe{{screen.safe_left, screen.safe_bottom}, {w - screen.safe_right, h - screen.safe_top}};
    if (safe.width() <= 0.0f || safe.height() <= 0.0f) safe = Rect{{0.0f, 0.0f}, {w, h}};

    std::vector<Canvas*> order;
    for (Canvas* c : canvases_) {
        if (!c->active_and_enabled()) continue;
        // A canvas inside another one's widgets is laid out as part of it.
        const Object* p = c->object().parent();
        while (p && !p->get_component<Canvas>()) p = p->parent();
        if (!p) order.push_back(c);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
    for (Canvas* c : order) {
        c->fit(w, h, safe);
        if (c->modal) {
            modal_start_ = nodes_.size();
            modal_shown_ = true;
        }
        walk(c->object(), c->screen_rect(), c->scale(), true);
    }
}

void Interface::walk(Object& o, const Rect& parent, float scale, bool root) {
    if (!o.active_in_scene()) return;
    Rect r = parent;
    if (RectTransform* rt = o.get_component<RectTransform>()) {
        if (!root) r = rt->place_in(parent, scale);
        rt->screen_rect_ = r;
    }
    // Widgets that move their own parts do so before the parts are placed.
    if (Slider* s = o.get_component<Slider>(); s && s->enabled()) s->arrange();
    if (Joystick* j = o.get_component<Joystick>(); j && j->enabled()) j->arrange();

    Node n;
    n.object = &o;
    n.rect = r;
    n.scale = scale;
    for (const auto& c : o.components()) {
        if (!c->alive() || !c->enabled()) continue;
        if (!n.handler)
            if (auto* h = dynamic_cast<PointerHandler*>(c.get())) {
                n.handler = h;
                n.handler_component = c.get();
            }
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycast_target) n.blocks = true;
    }
    if (Button* b = o.get_component<Button>(); b && b->enabled()) n.button = b;
    index_[&o] = nodes_.size();
    nodes_.push_back(n);
    for (Object* child : o.children()) walk(*child, r, scale, false);
}

const Interface::Node* Interface::node_of(const Object& o) const {
    auto it = index_.find(&o);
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

const Interface::Node* Interface::hit(Vec2 p) const {
    for (size_t i = nodes_.size(); i-- > modal_start_;) {
        const Node& n = nodes_[i];
        if (!n.handler && !n.blocks) continue;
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
    layout();
    handle_pointers();
    handle_keys();
    // Buttons made not interactable by a plain field write let go here.
    for (const Node& n : nodes_)
        if (n.button && !n.button->interactable && n.button->pressed()) n.button->release_all();
    std::vector<Ref<Component>> clicks = std::move(clicks_);
    clicks_.clear();
    for (const Ref<Component>& r : clicks)
        if (auto* b = dynamic_cast<Button*>(r.get())) b->click();
    DeviceInput& in = world().service<DeviceInput>();
    in.mix().apply(world().input());
}

void Interface::handle_pointers() {
    const DeviceInput& in = world().service<DeviceInput>();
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
            if (n->handler->pointer_down(e))
                captures_.push_back(Capture{p.id, Ref<Component>(n->handler_component)});
            continue;
        }
        if (cap == captures_.end()) continue;
        Component* widget = cap->widget.get();
        const Node* n = widget ? node_of(widget->object()) : nullptr;
        auto* handler = dynamic_cast<PointerHandler*>(widget);
        if (!n || !handler) {
            captures_.erase(cap);
            continue;
        }
        e.rect = n->rect;
        e.scale = n->scale;
        if (p.phase == Touch::Phase::Ended || p.phase == Touch::Phase::Cancelled) {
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
    const DeviceInput& in = world().service<DeviceInput>();
    for (const DeviceInput::KeyEvent& k : in.key_events()) {
        const char* via = k.device == DeviceInput::Device::Gamepad ? "pad" : "key";
        const std::string source = std::string(via) + ":" + k.key;
        if (k.down) {
            for (size_t i = modal_start_; i < nodes_.size(); ++i) {
                Button* b = nodes_[i].button;
                if (!b || !b->interactable || b->desktop_key() != k.key) continue;
                b->begin_press(source, via);
                key_holds_.push_back(KeyHold{k.key, source, Ref<Component>(b)});
            }
            continue;
        }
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
    if (world().objects().size() != objects_seen_) watch_all();
    std::erase_if(texts_, [](const Ref<Text>& t) { return !t; });
    std::erase_if(sliders_, [](const Ref<Slider>& s) { return !s; });
    for (const Ref<Text>& t : texts_) t->report_change();
    for (const Ref<Slider>& s : sliders_) s->report_change();
    for (const std::string& problem : touch_target_problems())
        log_warn_once("touch-target:" + problem, "scene \"", world().scenes().active_name(), "\": ", problem);
    draw();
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
        const Vec2 size = a.rect.size() / a.scale;
        if (size.x < kMinTouchDp - 0.5f || size.y < kMinTouchDp - 0.5f)
            problems.push_back("button \"" + a.object->path() + "\" is " + dp(size.x) + " x " + dp(size.y) +
                               " dp; touch targets need at least 48 dp");
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Node& b = *shown[j];
            if (a.object->is_descendant_of(*b.object) || b.object->is_descendant_of(*a.object)) continue;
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
    OverlayLayer& overlay = world().service<OverlayLayer>();
    const Graphic::DrawContext ctx{overlay, n.scale, Color{}, world().time().frame()};
    const int px = std::max(6, static_cast<int>(std::lround(11.0f * n.scale)));
    const float width = font->width(label, static_cast<float>(px));
    const Vec2 pen(std::round(n.rect.max.x - width - 4.0f * n.scale),
                   std::round(n.rect.max.y - font->ascent(static_cast<float>(px)) - 3.0f * n.scale));
    std::vector<Text::PlacedGlyph> glyphs;
    Text::place_line(*font, label, pen, px, ctx.frame, glyphs);
    const float o = std::max(1.0f, n.scale);
    for (Vec2 d : {Vec2(o, 0), Vec2(-o, 0), Vec2(0, o), Vec2(0, -o)})
        Text::draw_glyphs(ctx, *font, glyphs, d, Color{0.0f, 0.0f, 0.0f, 0.9f});
    Text::draw_glyphs(ctx, *font, glyphs, Vec2(0.0f), Color{1.0f, 0.95f, 0.7f, 1.0f});
}

std::string_view Interface::key_label(const Button& button) const {
    // Key labels only once a keyboard or a pad is in use: on a phone they would be clutter.
    const DeviceInput* devices = world().find_service<DeviceInput>();
    const DeviceInput::Device device = devices ? devices->last_device() : DeviceInput::Device::Touch;
    if (device == DeviceInput::Device::Touch) return {};
    const std::string_view key = button.desktop_key();
    return device == DeviceInput::Device::Gamepad ? action_keys::pad_button_for_key(key) : key;
}

void Interface::draw() {
    OverlayLayer& overlay = world().service<OverlayLayer>();
    overlay.clear();
    const uint64_t frame = world().time().frame();
    for (const Node& n : nodes_) {
        const Color tint = n.button ? n.button->tint() : Color{};
        const Graphic::DrawContext ctx{overlay, n.scale, tint, frame};
        for (const auto& c : n.object->components()) {
            if (!c->alive() || !c->enabled()) continue;
            if (auto* g = dynamic_cast<Graphic*>(c.get())) g->draw(ctx, n.rect);
        }
        if (n.button) draw_key_label(n, key_label(*n.button));
    }
}

}  // namespace ld
