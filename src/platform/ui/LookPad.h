#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/ui/PointerHandler.h"

namespace ld {

// A touch area that turns finger movement into the look axes. The axes are rates: dp travelled
// per second × sensitivity, as the view multiplies them by the frame time, so the same swipe turns
// the view by the same angle at any frame rate. A finger that rests gives 0.
class LookPad : public Component, public PointerHandler {
public:
    std::string horizontal_axis = "MX";
    std::string vertical_axis = "MY";
    float sensitivity = 0.005f;
    bool interactable = true;

    Vec2 value() const noexcept { return value_; }

    bool pointer_down(const PointerEvent& e) override;
    bool pointer_move(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e, bool cancelled) override;
    void on_disable() override { value_ = Vec2(0.0f); }

private:
    void contribute(Vec2 v);
    Vec2 value_{0.0f};
};

}  // namespace ld
