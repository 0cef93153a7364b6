/*
 * Works out the rectangle a canvas covers and its scale in screen pixels per reference pixel.
 * While enabled, the canvas is listed with the Interface service.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/ui/Interface.h"

namespace ld {

void Canvas::fit(float width, float height, const Rect& safe) {
    rect_ = use_safe_area ? safe : Rect{{0.0f, 0.0f}, {width, height}};
    // Both the reference and the covered size are raised to at least 1, so the division and the
    // logarithms below stay finite.
    const Vec2 ref = glm::max(reference_resolution, Vec2(1.0f));
    const Vec2 ratio = glm::max(rect_.size(), Vec2(1.0f)) / ref;
    switch (scale_mode) {
        case CanvasScaleMode::ConstantPixelSize:
            scale_ = scale_factor;
            break;
        case CanvasScaleMode::Expand:
            // A 1600 × 900 area over 800 × 500 gives ratios 2.0 and 1.8, so the scale is 1.8.
            scale_ = std::min(ratio.x, ratio.y);
            break;
        case CanvasScaleMode::MatchWidthOrHeight: {
            const float m = std::clamp(match, 0.0f, 1.0f);
            // Blending logarithms gives a geometric mean: ratios 1 and 4 at 0.5 give 2, not 2.5.
            scale_ = std::exp2(std::log2(ratio.x) * (1.0f - m) + std::log2(ratio.y) * m);
            break;
        }
    }
    // Written as a negation so that NaN is caught along with zero and negative scale factors.
    if (!(scale_ > 0.0f)) scale_ = 1.0f;
}

void Canvas::on_enable() {
    world().service<Interface>().add_canvas(*this);
}

void Canvas::on_disable() {
    // The service may already be gone at shutdown.
    if (Interface* ui = world().find_service<Interface>()) ui->remove_canvas(*this);
}

LD_COMPONENT(Canvas, c) {
    c.help("The root of an interface: lays out the widgets below it for the screen");
    c.field("referenceResolution", &Canvas::reference_resolution,
            "The size the layout is authored for, pixels");
    c.field("scaleMode", &Canvas::scale_mode, "Expand, MatchWidthOrHeight or ConstantPixelSize");
    c.field("match", &Canvas::match, "MatchWidthOrHeight: 0 follows the width, 1 the height");
    c.field("scaleFactor", &Canvas::scale_factor, "ConstantPixelSize: screen pixels per reference pixel");
    c.field("useSafeArea", &Canvas::use_safe_area, "Keep clear of notches and rounded corners");
    c.field("sortOrder", &Canvas::sort_order, "Canvases of higher order draw on top and get touches first");
    c.field("modal", &Canvas::modal, "While shown, canvases below it get no touch and no key");
}

}  // namespace ld
