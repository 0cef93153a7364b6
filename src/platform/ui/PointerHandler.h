#pragma once
#include "platform/core/Math.h"
#include "platform/ui/Rect.h"

namespace ld {

// One pointer (a finger, or the mouse's left button) as a widget sees it.
struct PointerEvent {
    int pointer = 0;
    Vec2 position{0.0f};  // screen pixels
    Vec2 delta{0.0f};     // movement since the last frame
    Rect rect;            // the widget's rectangle now
    float scale = 1.0f;   // screen pixels per dp
    float dt = 0.0f;      // real seconds since the last frame
    const char* via = "touch";
};

// A widget that takes pointers: buttons, sliders, the joystick, the look pad. The interface gives
// each pointer that comes down to the topmost widget under it; that widget then has it until it
// lifts or the widget lets go, so a thumb on the joystick and a finger on the look pad each keep
// their widget however they move.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // Where a pointer counts as on it.
    virtual Rect hit_rect(const Rect& rect, float scale) const {
        (void)scale;
        return rect;
    }
    // A pointer came down on it; true takes it. One that refuses (a button that is not
    // interactable) still keeps the touch from what lies below.
    virtual bool pointer_down(const PointerEvent& e) = 0;
    // Every later frame the pointer stays down; false lets go of it.
    virtual bool pointer_move(const PointerEvent& e) = 0;
    // It lifted; or `cancelled`: focus was lost or the widget went away.
    virtual void pointer_up(const PointerEvent& e, bool cancelled) = 0;
};

}  // namespace ld
