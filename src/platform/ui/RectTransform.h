#pragma once
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Rect.h"

namespace ld {

// Where a widget sits inside its parent's rectangle. Anchors are fractions of the parent (0,0 its
// bottom left, 1,1 its top right); the position of the pivot and the size are in reference
// pixels, which the canvas scales to the screen. With both anchors at one point the size is the
// widget's size; with the anchors apart the size is added to the span between them (0 stretches
// the widget over that span exactly). The object's own local position then moves the rectangle
// and its local scale scales it about the pivot, so animation clips can slide and pulse widgets.
// Children are laid out in this rectangle; an object without one takes its parent's.
//
// Code moves a widget with the setters (or, after writing the fields, mark_changed()): they mark
// it for the next layout. The interface does not look at widgets nobody marked or moved.
class RectTransform : public Component {
public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position{0.0f, 0.0f};
    Vec2 size{100.0f, 100.0f};

    void set_anchors(Vec2 min, Vec2 max);
    void set_pivot(Vec2 p);
    void set_anchored_position(Vec2 p);
    void set_size(Vec2 s);
    void mark_changed();

    // The rectangle inside `parent` (screen pixels) at `scale` screen pixels per reference pixel.
    Rect place_in(const Rect& parent, float scale) const;
    // Where the last layout that showed it put it, in screen pixels (Interface::rect_of also
    // tells whether it is shown now).
    const Rect& screen_rect() const noexcept { return screen_rect_; }

    // Widgets that move their parts (a joystick's knob) put the part's centre on a screen point,
    // keeping its size; unpin to give it back its authored place.
    void pin_center(Vec2 screen_point);
    void unpin();

private:
    friend class Interface;
    Rect screen_rect_;
    std::optional<Vec2> pin_;
};

}  // namespace ld
