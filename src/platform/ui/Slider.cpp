/*
 * Maps a pointer's place along the widget to a number, and that number back to the anchors of the
 * fill and handle. Dragging only sets the value; arrange() moves the parts and report_change()
 * traces it, each comparing with its own copy of what it last handled. Both also constrain the
 * value, since it is a public field that can be written without set_value().
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/Interface.h"
#include "platform/ui/RectTransform.h"

namespace ld {

float Slider::constrained(float v) const {
    // The limits may come in either order, but std::clamp needs the lower one first.
    const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    // NaN would pass through the clamp, so it is replaced first; either infinity also becomes the
    // lower limit.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (whole_numbers) v = std::round(v);
    return v;
}

// A reversed range works because the signs cancel: from 10 to 0, the value 7.5 gives -2.5 / -10 =
// 0.25. An empty range reads 0 rather than dividing by zero.
float Slider::normalized_value() const {
    const float span = max_value - min_value;
    if (span == 0.0f) return 0.0f;
    return std::clamp((constrained(value) - min_value) / span, 0.0f, 1.0f);
}

void Slider::arrange() {
    // Its parts already stand at this value.
    if (value == arranged_value_ && min_value == arranged_min_ && max_value == arranged_max_ &&
        whole_numbers == arranged_whole_ && vertical == arranged_vertical_ && fill.get() == arranged_fill_ &&
        handle.get() == arranged_handle_)
        return;
    // The first call always gets here, because arranged_value_ starts as NaN and equals nothing.
    // The copy below is taken after constraining, so the next comparison sees the stored value.
    value = constrained(value);
    const float t = normalized_value();
    arranged_value_ = value;
    arranged_min_ = min_value;
    arranged_max_ = max_value;
    arranged_whole_ = whole_numbers;
    arranged_vertical_ = vertical;
    arranged_fill_ = fill.get();
    arranged_handle_ = handle.get();
    if (Object* f = fill.get())
        if (auto* rt = f->get_component<RectTransform>()) {
            // Only the far anchor moves, and only along the slider's axis, so the fill keeps its
            // authored start.
            Vec2 hi = rt->anchor_max;
            (vertical ? hi.y : hi.x) = t;
            rt->set_anchors(rt->anchor_min, hi);
        }
    if (Object* h = handle.get())
        if (auto* rt = h->get_component<RectTransform>()) {
            // Both anchors meet at t along the axis, so the handle keeps its own size there
            // instead of stretching.
            Vec2 lo = rt->anchor_min, hi = rt->anchor_max;
            (vertical ? lo.y : lo.x) = t;
            (vertical ? hi.y : hi.x) = t;
            rt->set_anchors(lo, hi);
        }
}

void Slider::awake() {
    world().service<Interface>().watch(*this);
}

void Slider::report_change() {
    value = constrained(value);
    if (value == traced_) return;
    // Remembered even with tracing off, so switching it on later does not report an old change.
    traced_ = value;
    if (world().trace().on()) world().trace().emit("slider", {{"widget", object().path()}, {"value", value}});
}

void Slider::drag_to(const PointerEvent& e) {
    // A pointer at x 150 on a widget from 100 to 300 gives 0.25, which is 2.5 in a range of 0 to
    // 10, or 3 with whole numbers. The 1 pixel floor covers a rectangle with no extent.
    const float along = vertical ? (e.position.y - e.rect.min.y) / std::max(e.rect.height(), 1.0f)
                                 : (e.position.x - e.rect.min.x) / std::max(e.rect.width(), 1.0f);
    set_value(min_value + std::clamp(along, 0.0f, 1.0f) * (max_value - min_value));
}

bool Slider::pointer_down(const PointerEvent& e) {
    if (!interactable) return false;
    drag_to(e);
    return true;
}

bool Slider::pointer_move(const PointerEvent& e) {
    if (!interactable) return false;
    drag_to(e);
    return true;
}

void Slider::pointer_up(const PointerEvent& e, bool cancelled) {
    // A cancelled drag keeps the value from the last move.
    if (!cancelled && interactable) drag_to(e);
}

LD_COMPONENT(Slider, c) {
    c.help("A value set by dragging along the widget");
    c.field("value", &Slider::value, "The value");
    c.field("minValue", &Slider::min_value, "The value at the start");
    c.field("maxValue", &Slider::max_value, "The value at the end");
    c.field("wholeNumbers", &Slider::whole_numbers, "Only whole values");
    c.field("interactable", &Slider::interactable, "A slider that is not interactable cannot be dragged");
    c.field("vertical", &Slider::vertical, "From bottom to top rather than left to right");
    c.field("fill", &Slider::fill, "An object that stretches from the start to the value");
    c.field("handle", &Slider::handle, "An object that sits at the value");
    c.method("SetValue", &Slider::SetValue);
}

}  // namespace ld
