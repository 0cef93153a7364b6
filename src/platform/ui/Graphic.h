#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Rect.h"

namespace ld {

class OverlayLayer;

// What a widget draws on the overlay: an image or a text. Drawn while its object is active in the
// scene and the component is enabled, in the rectangle the layout gave its object.
class Graphic : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Takes touches that land on it, so that what lies below (the look pad) does not get them.
    bool raycast_target = false;

    void set_alpha(float a) { color.a = a; }
    void SetAlpha(float a) { set_alpha(a); }

    struct DrawContext {
        OverlayLayer& overlay;
        float scale;  // screen pixels per reference pixel
        Color tint;   // multiplies the colour (a pressed or disabled button)
        uint64_t frame;
        bool* atlas_full = nullptr;  // set when a glyph found no room in its font's atlas
    };
    virtual void draw(const DrawContext& context, const Rect& rect) = 0;
    // Its fields differ from those of its last draw (the interface draws again only then; the
    // rectangle, the scale and the tint it checks itself). Unknown graphics always differ.
    virtual bool changed_since_drawn() const { return true; }
};

inline Color modulate(const Color& a, const Color& b) {
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace ld
