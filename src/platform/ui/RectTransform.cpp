/*
 * Works out a widget's screen rectangle from its parent's and tells the Interface service when one
 * of the inputs changes. The setters and the pin calls return early when nothing differs, so they
 * can be repeated without marking the widget again. place_in() only computes: it stores nothing.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Interface.h"

namespace ld {

void RectTransform::mark_changed() {
    // A world without an Interface has nobody to tell, so the call does nothing there.
    if (auto* ui = world().find_service<Interface>()) ui->widget_changed();
}

void RectTransform::set_anchors(Vec2 min, Vec2 max) {
    if (min == anchor_min && max == anchor_max) return;
    anchor_min = min;
    anchor_max = max;
    mark_changed();
}

void RectTransform::set_pivot(Vec2 p) {
    if (p == pivot) return;
    pivot = p;
    mark_changed();
}

void RectTransform::set_anchored_position(Vec2 p) {
    if (p == anchored_position) return;
    anchored_position = p;
    mark_changed();
}

void RectTransform::set_size(Vec2 s) {
    if (s == size) return;
    size = s;
    mark_changed();
}

void RectTransform::pin_center(Vec2 screen_point) {
    if (pin_ && *pin_ == screen_point) return;
    pin_ = screen_point;
    mark_changed();
}

void RectTransform::unpin() {
    if (!pin_) return;
    pin_.reset();
    mark_changed();
}

Rect RectTransform::place_in(const Rect& parent, float scale) const {
    const Vec2 span = parent.size();
    const Vec2 a0 = parent.min + anchor_min * span;
    const Vec2 a1 = parent.min + anchor_max * span;
    const Vec3 lp = object().local_position();
    const Vec3 ls = object().local_scale();
    // With anchors 0 and 1 in a parent 200 pixels wide, size -20 and scale 2 give 200 - 40 = 160.
    // Clamping before the local scale keeps two negatives from making a positive size; the next
    // clamp handles a negative scale.
    Vec2 sz = glm::max((a1 - a0) + size * scale, Vec2(0.0f)) * Vec2(ls.x, ls.y);
    sz = glm::max(sz, Vec2(0.0f));
    Vec2 at = a0 + (a1 - a0) * pivot + (anchored_position + Vec2(lp.x, lp.y)) * scale;
    // A pin replaces the anchored and local position but keeps the size. The pivot cancels out
    // below: pivot 0, width 40 and pin 100 give at = 80, so the widget spans 80 to 120.
    if (pin_) at = *pin_ + (pivot - Vec2(0.5f)) * sz;
    const Vec2 lo = at - sz * pivot;
    return {lo, lo + sz};
}

LD_COMPONENT(RectTransform, c) {
    c.help("A widget's rectangle: anchors in its parent's, pivot, position and size in reference pixels");
    c.field("anchorMin", &RectTransform::anchor_min, "Bottom-left anchor as fractions of the parent (0..1)");
    c.field("anchorMax", &RectTransform::anchor_max, "Top-right anchor as fractions of the parent (0..1)");
    c.field("pivot", &RectTransform::pivot, "The point of the widget that the position places (0..1)");
    c.field("anchoredPosition", &RectTransform::anchored_position,
            "Offset of the pivot from the anchors, reference pixels");
    c.field("size", &RectTransform::size,
            "Width and height in reference pixels; with anchors apart, added to their span");
}

}  // namespace ld
