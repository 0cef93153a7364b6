#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/io/Template.h"
#include "platform/ui/Rect.h"

namespace ld {

class ControlsLayout;
class Slider;

// Where the player moves and resizes the on-screen buttons: each cell of the controls appears as
// a stand-in on a canvas of its own, a touch chooses one and drags it, the size slider sizes the
// chosen one (48 dp at the least), and nothing leaves the controls' area (the safe area). Done
// keeps the cells that moved; Reset puts every cell back where the controls have it. Where the
// scene has no controls (the menu) it lays out a copy of the controls template.
class LayoutEditor : public Component {
public:
    Ref<Object> panel;         // the editor's canvas, hidden until it opens
    Ref<Object> ghosts;        // the stand-ins go under it; it covers the canvas
    Ref<Slider> sizeSlider;    // the chosen stand-in's width, dp
    Asset<Template> controls;  // the controls to lay out where the scene has none
    Color chosenTint{1.0f, 0.8f, 0.35f, 1.0f};

    void Open();
    void Done();
    void Cancel();
    void ResetLayout();
    bool is_open() const;

    // From the stand-ins.
    void choose(int cell);
    void drag(int cell, Vec2 dp);
    // Where a stand-in is now, dp from the bottom left of the controls' area; none when not shown.
    const Rect* ghost_rect(int cell) const;

    void update() override;

private:
    struct Ghost {
        Ref<Object> object;
        int cell = -1;
        Rect rect, first;
        Color color;
    };
    ControlsLayout* find_layout();
    void build();
    void clear();
    void close();
    void place(Ghost& g);
    Ghost* ghost(int cell);

    Ref<ControlsLayout> layout_;
    Ref<Object> preview_;
    std::vector<Ghost> ghosts_;
    int chosen_ = -1;
    bool build_pending_ = false;
    Vec2 area_{0.0f};
};

}  // namespace ld
