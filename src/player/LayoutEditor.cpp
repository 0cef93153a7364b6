#include "player/LayoutEditor.h"

#include <algorithm>
#include <cmath>

#include "flow/Settings.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "player/ControlsLayout.h"
#include "player/LayoutGhost.h"

namespace ld {

LD_COMPONENT(LayoutEditor, c) {
    c.help("Moves and resizes the on-screen buttons by touch: Open, Done, Cancel, ResetLayout");
    c.field("panel", &LayoutEditor::panel, "The editor's canvas, hidden until it opens");
    c.field("ghosts", &LayoutEditor::ghosts, "Where the stand-ins of the buttons go; covers the canvas");
    c.field("sizeSlider", &LayoutEditor::sizeSlider, "Sets the width of the chosen button, dp");
    c.field("controls", &LayoutEditor::controls, "The controls template, laid out where the scene has none");
    c.field("chosenTint", &LayoutEditor::chosenTint, "The colour of the chosen button's stand-in");
    c.method("Open", &LayoutEditor::Open);
    c.method("Done", &LayoutEditor::Done);
    c.method("Cancel", &LayoutEditor::Cancel);
    c.method("ResetLayout", &LayoutEditor::ResetLayout);
}

namespace {
// Only "open" reports the panel as shown; "done" and "cancel" both report it hidden.
void trace_editor(const Component& c, const char* event) {
    Trace& t = c.world().trace();
    if (t.on()) t.emit("panel", {{"panel", c.object().path() + "/Editor"}, {"shown", std::string(event) == "open"}, {"event", event}});
}
}  // namespace

// The panel's own active flag is the sole record of being open, so a panel switched on or off
// elsewhere counts as well.
bool LayoutEditor::is_open() const {
    const Object* p = panel.get();
    return p && p->active_self();
}

ControlsLayout* LayoutEditor::find_layout() {
    if (ControlsLayout* l = layout_.get()) return l;
    // Layouts under preview_ are passed over, so the editor's own copy is not taken for controls
    // of the scene.
    for (ControlsLayout* l : world().find_objects_of_type<ControlsLayout>(true))
        if (!preview_ || !l->object().is_descendant_of(*preview_)) {
            layout_ = Ref<ControlsLayout>(l);
            return l;
        }
    // The menu has no controls: a copy of them that never starts, laid out only to be shown here.
    const Template* t = controls.get();
    if (!t) return nullptr;
    Object& holder = world().create_object("ControlsPreview", &object());
    // Switched off before the copy goes in, since it is the inactive parent that keeps the copy
    // from starting.
    holder.set_active(false);
    preview_ = Ref<Object>(&holder);
    Object* copy = world().instantiate(*t, &holder);
    ControlsLayout* l = copy ? copy->get_component<ControlsLayout>() : nullptr;
    layout_ = Ref<ControlsLayout>(l);
    return l;
}

void LayoutEditor::Open() {
    if (is_open()) return;
    ControlsLayout* layout = find_layout();
    Object* p = panel.get();
    if (!layout || !p) return;
    // The same screen area and scale as the controls, so a dp here is a dp there.
    if (const Canvas* from = layout->object().get_component<Canvas>())
        if (Canvas* to = p->get_component<Canvas>()) {
            to->reference_resolution = from->reference_resolution;
            to->scale_mode = from->scale_mode;
            to->match = from->match;
            to->scale_factor = from->scale_factor;
            to->use_safe_area = from->use_safe_area;
        }
    p->set_active(true);
    // The canvas may not have its size and scale yet right after being shown, so the building is
    // left to update.
    build_pending_ = true;
    trace_editor(*this, "open");
}

void LayoutEditor::build() {
    clear();
    ControlsLayout* layout = find_layout();
    const Object* p = panel.get();
    const Canvas* canvas = p ? p->get_component<Canvas>() : nullptr;
    if (!layout || !canvas || !ghosts) return;
    // Pixels to dp: an area of 1920 by 1080 at scale 2 is 960 by 540 dp. The floor avoids dividing
    // by zero.
    area_ = canvas->screen_rect().size() / std::max(canvas->scale(), 1e-6f);
    // Comes before the cells are measured, because ResetLayout may just have changed the stored
    // placements.
    layout->apply();
    const auto& cells = layout->cells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const ControlsLayout::Cell& cell = cells[i];
        // Skipped cells make positions in ghosts_ differ from cell numbers, which is why each
        // Ghost carries its number and is looked up by it.
        if (!cell.movable || cell.buttons.empty() || !cell.buttons.front()) continue;
        Ghost g;
        g.cell = static_cast<int>(i);
        // first stays as the reference Done compares with. The later place may already shift rect,
        // and such a shift then counts as a move.
        g.rect = g.first = layout->cell_rect(cell, area_);
        Object& o = world().create_object(cell.name, ghosts.get());
        auto& rt = o.add_component<RectTransform>();
        // With anchors and pivot at the bottom left, rect.min in dp can be used directly as the
        // anchored position.
        rt.anchor_min = rt.anchor_max = rt.pivot = Vec2(0.0f);
        auto& image = o.add_component<Image>();
        image.raycast_target = true;
        if (const Image* shown = cell.buttons.front()->object().get_component<Image>()) {
            image.sprite = shown->sprite;
            image.color = shown->color;
        }
        // Kept so that choose can take the tint off again.
        g.color = image.color;
        auto& handle = o.add_component<LayoutGhost>();
        handle.editor = Ref<LayoutEditor>(this);
        handle.cell = g.cell;
        g.object = Ref<Object>(&o);
        place(g);
        ghosts_.push_back(g);
    }
    choose(ghosts_.empty() ? -1 : ghosts_.front().cell);
}

void LayoutEditor::place(Ghost& g) {
    // Inside the controls' area, whatever the drag or the size asks.
    const Vec2 size = glm::min(g.rect.size(), area_);
    // The size is cut to the area first, so the upper limit is not negative. In an area 960 wide,
    // a button 100 wide dragged to x = 900 stops at 860.
    const Vec2 lo = glm::clamp(g.rect.min, Vec2(0.0f), glm::max(area_ - size, Vec2(0.0f)));
    g.rect = Rect{lo, lo + size};
    if (Object* o = g.object.get())
        if (auto* rt = o->get_component<RectTransform>()) {
            rt->set_anchored_position(g.rect.min);
            rt->set_size(g.rect.size());
        }
}

LayoutEditor::Ghost* LayoutEditor::ghost(int cell) {
    for (Ghost& g : ghosts_)
        if (g.cell == cell) return &g;
    return nullptr;
}

const Rect* LayoutEditor::ghost_rect(int cell) const {
    for (const Ghost& g : ghosts_)
        if (g.cell == cell) return &g.rect;
    return nullptr;
}

void LayoutEditor::choose(int cell) {
    chosen_ = cell;
    for (Ghost& g : ghosts_)
        if (Object* o = g.object.get())
            if (auto* image = o->get_component<Image>()) image->color = g.cell == cell ? chosenTint : g.color;
    if (const Ghost* g = ghost(cell))
        if (Slider* s = sizeSlider.get()) s->set_value(g->rect.width());
}

void LayoutEditor::drag(int cell, Vec2 dp) {
    Ghost* g = ghost(cell);
    if (!g) return;
    // Both corners move alike, so the size stays. What place cuts off at an edge is not
    // remembered, so dragging back moves the button at once.
    g->rect.min += dp;
    g->rect.max += dp;
    place(*g);
}

void LayoutEditor::update() {
    if (!is_open()) return;
    if (build_pending_) {
        const Canvas* canvas = panel->get_component<Canvas>();
        // Stays pending and tries again next frame, since a build without a size would give an
        // empty area.
        if (!canvas || canvas->scale() <= 0.0f || canvas->screen_rect().width() <= 0.0f) return;
        build_pending_ = false;
        build();
    }
    Ghost* g = ghost(chosen_);
    const Slider* s = sizeSlider.get();
    if (!g || !s) return;
    const float width = std::clamp(s->value, Settings::kMinButtonDp, Settings::kMaxButtonDp);
    // The slider is compared on each frame; the tolerance keeps rounding from causing endless
    // small resizes.
    if (std::fabs(width - g->rect.width()) < 0.01f) return;
    // Sized about its centre, keeping its proportions.
    const float aspect = g->rect.width() > 0.0f ? g->rect.height() / g->rect.width() : 1.0f;
    const Vec2 c = g->rect.center(), half = Vec2(width, width * aspect) * 0.5f;
    g->rect = Rect{c - half, c + half};
    place(*g);
}

void LayoutEditor::Done() {
    if (!is_open()) return;
    ControlsLayout* layout = find_layout();
    std::vector<std::pair<std::string, Settings::Placement>> moved;
    if (layout)
        for (const Ghost& g : ghosts_) {
            // Changes under half a dp count as none, so untouched buttons get no stored placement.
            // Height needs no check because resizing ties it to the width.
            const bool same = glm::length(g.rect.min - g.first.min) < 0.5f && std::fabs(g.rect.width() - g.first.width()) < 0.5f;
            if (same) continue;
            const ControlsLayout::Cell& cell = layout->cells()[static_cast<size_t>(g.cell)];
            moved.push_back({cell.name, Settings::Placement{layout->placement_of(g.rect, area_), g.rect.width()}});
        }
    if (!moved.empty()) world().service<Settings>().set_placements(moved);
    trace_editor(*this, "done");
    close();
}

// Nothing has to be undone: drags and resizes live only in ghosts_.
void LayoutEditor::Cancel() {
    if (!is_open()) return;
    trace_editor(*this, "cancel");
    close();
}

// Takes effect in Settings at once, even with the editor closed, and a later Cancel does not bring
// the old layout back. A build still pending will read the reset state by itself.
void LayoutEditor::ResetLayout() {
    world().service<Settings>().reset_layout();
    if (is_open() && !build_pending_) build();
}

void LayoutEditor::clear() {
    for (Ghost& g : ghosts_)
        if (Object* o = g.object.get()) {
            o->set_active(false);  // gone from the screen now, though destroyed at the frame's end
            world().destroy(*o);
        }
    ghosts_.clear();
    chosen_ = -1;
}

void LayoutEditor::close() {
    clear();
    build_pending_ = false;
    if (Object* p = panel.get()) p->set_active(false);
    // Only the editor's own copy is destroyed; a layout belonging to the scene is merely
    // forgotten. Clearing both references makes the next Open search afresh.
    if (Object* p = preview_.get()) world().destroy(*p);
    preview_ = Ref<Object>();
    layout_ = Ref<ControlsLayout>();
}

}  // namespace ld
