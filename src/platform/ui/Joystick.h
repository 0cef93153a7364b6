#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/ui/PointerHandler.h"

namespace ld {

// The on-screen stick. Its widget's rectangle is the zone where the thumb may land; the stick
// appears where it lands (or stays where it is drawn, when not dynamic) and gives the two axes the
// thumb's offset from there: 0 within the dead zone, then growing to 1 at `radius` dp and staying
// 1 beyond it. The background and the knob are objects it moves while held.
class Joystick : public Component, public PointerHandler {
public:
    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "Vertical";
    float dead_zone = 0.1f;  // fraction of the radius
    float radius = 60.0f;    // dp
    bool dynamic = true;
    bool interactable = true;
    Ref<Object> background;
    Ref<Object> handle;

    // The axes for a thumb `offset` dp away from where it landed.
    static Vec2 deflection(Vec2 offset, float radius, float dead_zone);
    Vec2 value() const noexcept { return value_; }
    bool held() const noexcept { return held_; }

    // Engine side: the background and knob follow the thumb (during layout).
    void arrange();

    bool pointer_down(const PointerEvent& e) override;
    bool pointer_move(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e, bool cancelled) override;
    void on_disable() override;

private:
    void follow(const PointerEvent& e);
    bool held_ = false;
    bool arranged_held_ = true;  // its parts were last arranged for a thumb on it
    Vec2 origin_{0.0f}, thumb_{0.0f}, value_{0.0f};
    float scale_ = 1.0f;
};

}  // namespace ld
