/*
 * Records the authored rectangles under its object once, then rewrites them from the settings
 * whenever the settings' revision moves on. Each pass starts from the recorded values, so
 * mirroring and resizing never pile up on an earlier pass. Left-handed mirroring comes first, and
 * the player's own placements then override it for movable cells. Recording has to happen before
 * the first rewrite, which is why both apply and cells begin with capture. The two functions on
 * rectangles convert between a cell's place on the canvas and the fractions that the settings
 * keep.
 */
#include "player/ControlsLayout.h"

#include <functional>

#include "flow/Settings.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace ld {

LD_COMPONENT(ControlsLayout, c) {
    c.help("Lays the on-screen controls out as the player has them: left-handed, buttons moved and resized");
}

Settings& ControlsLayout::settings() const {
    return world().service<Settings>();
}

void ControlsLayout::capture() {
    if (captured_) return;
    captured_ = true;
    std::function<void(Object&, bool)> walk = [&](Object& o, bool in_button) {
        // The canvas's own rectangle is left out, so it is neither mirrored nor reset.
        if (auto* rt = o.get_component<RectTransform>(); rt && &o != &object())
            authored_.push_back({Ref<RectTransform>(rt), rt->anchor_min, rt->anchor_max, rt->pivot,
                                 rt->anchored_position, rt->size, !in_button});
        // Worked out after the button's own entry is stored: the button still mirrors, while
        // everything below it is marked as not mirroring.
        const bool button = o.get_component<Button>() != nullptr;
        for (Object* child : o.children()) walk(*child, in_button || button);
    };
    walk(object(), false);

    auto same = [](const Authored& a, const Authored& b) {
        return a.anchor_min == b.anchor_min && a.anchor_max == b.anchor_max && a.pivot == b.pivot &&
               a.position == b.position && a.size == b.size;
    };
    // The widget a rectangle is laid out in: its nearest ancestor with a rectangle, else the canvas.
    auto frame_of = [this](const Object& o) -> const Object* {
        for (const Object* p = o.parent(); p && p != &object(); p = p->parent())
            if (p->get_component<RectTransform>()) return p;
        return &object();
    };
    // Runs parallel to cells_, holding the entry that opened each cell. The pointers stay good
    // because authored_ no longer grows.
    std::vector<const Authored*> firsts;
    for (const Authored& a : authored_) {
        RectTransform* rt = a.rect.get();
        // A button nested in another button has mirrors false and so forms no cell.
        if (!rt || !a.mirrors || !rt->object().get_component<Button>()) continue;
        const Object* frame = frame_of(rt->object());
        size_t i = 0;
        // Equal numbers mean the same place only within the same frame, so buttons of two
        // different panels stay in separate cells.
        for (; i < cells_.size(); ++i)
            if (same(*firsts[i], a) && frame_of(firsts[i]->rect->object()) == frame) break;
        if (i == cells_.size()) {
            cells_.push_back(Cell{rt->object().name(), {}, frame == &object()});
            firsts.push_back(&a);
        }
        cells_[i].buttons.emplace_back(rt);
    }
}

const std::vector<ControlsLayout::Cell>& ControlsLayout::cells() {
    capture();
    return cells_;
}

void ControlsLayout::apply() {
    capture();
    const Settings& s = settings();
    // Noted before the layout is written, so update does not repeat this pass for the same
    // revision.
    seen_ = s.revision();
    const bool left = s.left_handed();
    for (const Authored& a : authored_) {
        RectTransform* rt = a.rect.get();
        if (!rt) continue;
        rt->anchor_min = a.anchor_min;
        rt->anchor_max = a.anchor_max;
        rt->pivot = a.pivot;
        rt->anchored_position = a.position;
        rt->size = a.size;
        if (!left || !a.mirrors) continue;
        // Reflected about the middle of its parent: anchors and pivot from the other side.
        rt->anchor_min.x = 1.0f - a.anchor_max.x;
        // The edges swap as they reflect: anchors 0.7 to 0.9 become 0.1 to 0.3, keeping the
        // minimum below the maximum.
        rt->anchor_max.x = 1.0f - a.anchor_min.x;
        rt->pivot.x = 1.0f - a.pivot.x;
        rt->anchored_position.x = -a.position.x;
    }
    for (const Cell& cell : cells_) {
        if (!cell.movable) continue;
        const auto p = s.placement(cell.name);
        if (!p) continue;
        Vec2 at = p->at;
        if (left) at.x = 1.0f - at.x;
        for (const Ref<RectTransform>& r : cell.buttons) {
            RectTransform* rt = r.get();
            if (!rt) continue;
            // The anchor and the pivot at the same fraction keep the whole button inside the
            // controls' area on any screen it fits on.
            const float aspect = rt->size.x > 0.0f ? rt->size.y / rt->size.x : 1.0f;
            rt->anchor_min = rt->anchor_max = rt->pivot = at;
            rt->anchored_position = Vec2(0.0f);
            // The player sets only the width; the height follows the authored shape. An 80 by 40
            // button sized to 100 becomes 100 by 50, and one with no width becomes square.
            rt->size = Vec2(p->size, p->size * aspect);
        }
    }
    // Written field by field above: the interface lays the controls out again.
    for (const Authored& a : authored_)
        if (RectTransform* rt = a.rect.get()) {
            rt->mark_changed();
            break;
        }
}

// Uses the first button still alive, and gives an empty rectangle if none is.
Rect ControlsLayout::cell_rect(const Cell& cell, Vec2 area) const {
    for (const Ref<RectTransform>& r : cell.buttons)
        if (const RectTransform* rt = r.get()) return rt->place_in(Rect{Vec2(0.0f), area}, 1.0f);
    return {};
}

Vec2 ControlsLayout::placement_of(const Rect& rect, Vec2 area) const {
    // Position is a fraction of the free space, not of the canvas: a 100 wide button at x = 350 on
    // an 800 wide canvas gives 350 / 700 = 0.5. Without free space it is centred.
    const Vec2 room = area - rect.size();
    Vec2 at{room.x > 0.0f ? rect.min.x / room.x : 0.5f, room.y > 0.0f ? rect.min.y / room.y : 0.5f};
    at = glm::clamp(at, Vec2(0.0f), Vec2(1.0f));
    // Undoes the flip that apply makes: a stored 0.2 is shown at 0.8 for a left-handed player and
    // comes back here as 0.2.
    if (settings().left_handed()) at.x = 1.0f - at.x;
    return at;
}

void ControlsLayout::start() {
    apply();
}

void ControlsLayout::update() {
    if (settings().revision() != seen_) apply();
}

}  // namespace ld
