/*
 * Converts finger movement into a speed and adds it to the two look axes. pointer_down() and
 * pointer_move() both go through contribute(), which also keeps the result for value(); lifting
 * the finger resets it to zero.
 */
#include "platform/ui/LookPad.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/input/DeviceInput.h"

namespace ld {

void LookPad::contribute(Vec2 v) {
    value_ = v;
    DeviceInput& in = world().service<DeviceInput>();
    in.mix().add_axis(horizontal_axis, v.x, false);
    in.mix().add_axis(vertical_axis, v.y, false);
}

bool LookPad::pointer_down(const PointerEvent&) {
    if (!interactable) return false;
    contribute(Vec2(0.0f));
    return true;
}

bool LookPad::pointer_move(const PointerEvent& e) {
    if (!interactable) {
        value_ = Vec2(0.0f);
        return false;
    }
    // The 1 ms floor keeps a zero frame time from dividing by zero.
    const float dt = std::max(e.dt, 1e-3f);
    // 12 pixels at scale 2 in 0.02 s are 300 dp per second, and times 0.005 that gives 1.5.
    contribute(e.delta / std::max(e.scale, 1e-6f) / dt * sensitivity);
    return true;
}

void LookPad::pointer_up(const PointerEvent&, bool) {
    value_ = Vec2(0.0f);
}

LD_COMPONENT(LookPad, c) {
    c.help("A touch area whose finger movement gives the look axes");
    c.field("horizontalAxis", &LookPad::horizontal_axis, "Axis for sideways movement");
    c.field("verticalAxis", &LookPad::vertical_axis, "Axis for upward movement");
    c.field("sensitivity", &LookPad::sensitivity, "Axis per dp of finger travel per second");
    c.field("interactable", &LookPad::interactable, "A look pad that is not interactable ignores touches");
}

}  // namespace ld
