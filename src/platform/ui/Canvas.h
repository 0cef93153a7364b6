#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/ui/Rect.h"

namespace ld {

enum class CanvasScaleMode { ConstantPixelSize, Expand, MatchWidthOrHeight };

// The root of an interface: its widgets are the objects below it. The layout is authored for a
// reference resolution (800 × 500 for the phone layout) and scaled to the screen:
//   Expand (the default) scales by the smaller of the two ratios screen / reference, so the whole
//   reference layout fits and anchored widgets keep their proportions on any screen;
//   MatchWidthOrHeight blends the two ratios (0 width, 1 height); ConstantPixelSize uses
//   `scaleFactor` as it is.
// The canvas covers the screen's safe area (free of notches and rounded corners) unless told to
// cover the whole screen, as a fade or a blood overlay should.
//
// Sizes are in dp: one dp is one reference pixel, drawn as `scale()` screen pixels. The 800 × 500
// reference on a phone of about 400 dpi comes to 2.2 to 2.7 screen pixels per dp, close to the 2.5
// pixels of a 160-dpi density-independent pixel there, so a 48 dp touch target is about 7.5 mm.
// Touch targets smaller than 48 dp, or closer than 8 dp to another one shown at the same time, are
// reported once.
class Canvas : public Component {
public:
    Vec2 reference_resolution{800.0f, 500.0f};
    CanvasScaleMode scale_mode = CanvasScaleMode::Expand;
    float match = 0.5f;
    float scale_factor = 1.0f;
    bool use_safe_area = true;
    int sort_order = 0;  // higher is drawn later, on top, and gets touches first
    // While shown it takes every touch and key: canvases below it get none (a dialog, an advert).
    bool modal = false;

    // Screen pixels per reference pixel and the covered rectangle, for a screen of `width` ×
    // `height` pixels whose safe area is `safe`.
    void fit(float width, float height, const Rect& safe);
    float scale() const noexcept { return scale_; }
    const Rect& screen_rect() const noexcept { return rect_; }

    void on_enable() override;
    void on_disable() override;

private:
    float scale_ = 1.0f;
    Rect rect_;
};

}  // namespace ld

LD_ENUM_NAMES(ld::CanvasScaleMode, "ConstantPixelSize", "Expand", "MatchWidthOrHeight");
