#pragma once
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/ui/PointerHandler.h"

namespace ld {

// A value between a minimum and a maximum, set by dragging along the widget (the look
// sensitivity). Its fill object stretches from the start to the value and its handle sits at the
// value. Changes are traced as "slider" events, whoever made them.
class Slider : public Component, public PointerHandler {
public:
    float value = 1.0f;
    float min_value = 0.0f;
    float max_value = 1.0f;
    bool whole_numbers = false;
    bool interactable = true;
    bool vertical = false;  // from bottom to top instead of left to right
    Ref<Object> fill;
    Ref<Object> handle;

    // Kept within the range (and whole when asked).
    void set_value(float v) { value = constrained(v); }
    void SetValue(float v) { set_value(v); }
    float constrained(float v) const;
    float normalized_value() const;

    // Engine side: the fill and the handle follow the value (during layout).
    void arrange();
    void report_change();

    bool pointer_down(const PointerEvent& e) override;
    bool pointer_move(const PointerEvent& e) override;
    void pointer_up(const PointerEvent& e, bool cancelled) override;

    void awake() override;

private:
    friend class Interface;
    void drag_to(const PointerEvent& e);
    float traced_ = 0.0f;
    bool watched_ = false;
    // What it last put its parts for.
    float arranged_value_ = std::numeric_limits<float>::quiet_NaN();
    float arranged_min_ = 0.0f, arranged_max_ = 0.0f;
    bool arranged_vertical_ = false, arranged_whole_ = false;
    const Object* arranged_fill_ = nullptr;
    const Object* arranged_handle_ = nullptr;
};

}  // namespace ld
