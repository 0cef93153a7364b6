#pragma once
#include "platform/core/Assets.h"
#include "platform/core/Registry.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace ld {

enum class FillMethod { None, Horizontal, Vertical, Radial };

// A sprite in its widget's rectangle, tinted by its colour; without a sprite, a coloured panel.
// A fill shows only part of it, as progress: Horizontal from the left (origin 0) or the right (1),
// Vertical from the bottom (0) or the top (1), Radial about the centre starting at the bottom (0),
// right (1), top (2) or left (3), clockwise unless told otherwise. The trap's circle fills so.
class Image : public Graphic {
public:
    Asset<Sprite> sprite;
    FillMethod fill_method = FillMethod::None;
    float fill_amount = 1.0f;  // 0..1
    int fill_origin = 0;
    bool fill_clockwise = true;
    bool preserve_aspect = false;  // fit the sprite's proportions inside the rectangle

    void SetFillAmount(float amount) { fill_amount = amount; }

    // Where the sprite goes inside `rect` (smaller than it when keeping the sprite's proportions).
    Rect drawn_rect(const Rect& rect) const;
    void draw(const DrawContext& context, const Rect& rect) override;
    bool changed_since_drawn() const override {
        const Drawn& d = drawn_;
        return !d.valid || d.sprite != sprite.get() || !(d.color == color) || d.fill_method != fill_method ||
               d.fill_amount != fill_amount || d.fill_origin != fill_origin ||
               d.fill_clockwise != fill_clockwise || d.preserve_aspect != preserve_aspect;
    }

private:
    // Its fields as they were drawn last.
    struct Drawn {
        const Sprite* sprite = nullptr;
        Color color;
        FillMethod fill_method = FillMethod::None;
        float fill_amount = 0.0f;
        int fill_origin = 0;
        bool fill_clockwise = false, preserve_aspect = false, valid = false;
    };
    Drawn drawn_;
};

}  // namespace ld

LD_ENUM_NAMES(ld::FillMethod, "None", "Horizontal", "Vertical", "Radial");
