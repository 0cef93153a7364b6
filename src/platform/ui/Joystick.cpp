/*
 * Turns one held thumb into two input axis values and moves the stick's parts to match.
 * pointer_down() fixes the origin, follow() stores the thumb and writes the axes, and arrange()
 * later reads the same stored state to pin the parts on screen. Letting go only clears state; the
 * parts return to their places at the next arrange().
 */
#include "platform/ui/Joystick.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/DeviceInput.h"
#include "platform/ui/RectTransform.h"

namespace ld {

// Works in fractions of the radius: with radius 60 and dead zone 0.1, an offset of 33 gives 0.55,
// then (0.55 - 0.1) / 0.9 = 0.5 in the thumb's direction.
Vec2 Joystick::deflection(Vec2 offset, float radius, float dead_zone) {
    if (radius <= 0.0f) return Vec2(0.0f);
    const Vec2 d = offset / radius;
    const float m = glm::length(d);
    // The 0.99 ceiling keeps 1 - dz, a divisor below, above zero.
    const float dz = std::clamp(dead_zone, 0.0f, 0.99f);
    if (m < dz || m <= 0.0f) return Vec2(0.0f);
    // Rescaled past the dead zone, so the stick starts moving from 0 rather than jumping to it.
    const float k = std::min(1.0f, (m - dz) / (1.0f - dz));
    return d / m * k;
}

void Joystick::follow(const PointerEvent& e) {
    scale_ = e.scale;
    thumb_ = e.position;
    value_ = deflection((thumb_ - origin_) / std::max(scale_, 1e-6f), radius, dead_zone);
    DeviceInput& in = world().service<DeviceInput>();
    in.mix().add_axis(horizontal_axis, value_.x, true);
    in.mix().add_axis(vertical_axis, value_.y, true);
}

bool Joystick::pointer_down(const PointerEvent& e) {
    // A second pointer is refused while one is held, so it cannot move the origin.
    if (!interactable || held_) return false;
    held_ = true;
    origin_ = e.position;
    // A fixed stick measures from its background's centre, so an off-centre touch can deflect it
    // at once. With no laid-out background the touch point stays the origin.
    if (!dynamic)
        if (Object* b = background.get())
            if (auto* rt = b->get_component<RectTransform>(); rt && rt->screen_rect().width() > 0.0f)
                origin_ = rt->screen_rect().center();
    follow(e);
    return true;
}

bool Joystick::pointer_move(const PointerEvent& e) {
    if (!interactable) {
        on_disable();
        return false;
    }
    follow(e);
    return true;
}

void Joystick::pointer_up(const PointerEvent&, bool) {
    on_disable();
}

void Joystick::on_disable() {
    // arranged_held_ is left as it was, so the next arrange() still sees the release and unpins
    // the parts.
    held_ = false;
    value_ = Vec2(0.0f);
}

void Joystick::arrange() {
    // Let go and already given back its authored place: nothing to move.
    if (!held_ && !arranged_held_) return;
    arranged_held_ = held_;
    RectTransform* bg = background ? background->get_component<RectTransform>() : nullptr;
    RectTransform* knob = handle ? handle->get_component<RectTransform>() : nullptr;
    if (!held_) {
        if (bg && dynamic) bg->unpin();
        if (knob) knob->unpin();
        return;
    }
    if (bg && dynamic) bg->pin_center(origin_);
    Vec2 offset = thumb_ - origin_;
    // Pixels, like the positions: radius 60 at scale 2 stops the knob 120 pixels out.
    const float reach = radius * scale_;
    if (glm::length(offset) > reach) offset = glm::normalize(offset) * reach;
    if (knob) knob->pin_center(origin_ + offset);
}

LD_COMPONENT(Joystick, c) {
    c.help("The on-screen stick: two axes from the thumb's offset within its zone");
    c.field("horizontalAxis", &Joystick::horizontal_axis, "Axis for sideways deflection");
    c.field("verticalAxis", &Joystick::vertical_axis, "Axis for forward deflection");
    c.field("deadZone", &Joystick::dead_zone, "Deflection below this fraction of the radius reads 0");
    c.field("radius", &Joystick::radius, "Thumb travel for full deflection, dp");
    c.field("dynamic", &Joystick::dynamic, "The stick appears where the thumb lands");
    c.field("interactable", &Joystick::interactable, "A joystick that is not interactable ignores touches");
    c.field("background", &Joystick::background, "The stick's base, moved to where the thumb lands");
    c.field("handle", &Joystick::handle, "The knob, which follows the thumb within the radius");
}

}  // namespace ld
