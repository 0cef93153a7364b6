#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

namespace ld {

enum class LightType { Directional, Point, Spot };

// A light source. Directional lights shine along their object's forward (+Z) everywhere (a faint
// moon); point lights shine all round up to `range` (a lamp); spot lights shine a cone along the
// forward direction (a torch, moonlight through a window). The ambient light comes from
// RenderSettings. Each drawn object takes the 8 lights that reach it most. A flickering lamp
// simply changes `intensity` every frame: nothing is cached on it.
class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color{1.0f, 0.95f, 0.85f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;         // point and spot: the light fades to nothing at this distance
    float spot_angle = 45.0f;    // spot: the whole cone's angle in degrees
    float spot_softness = 0.2f;  // spot: 0 a hard edge .. 1 fading from the centre
    LayerMask culling_mask = LayerMask::everything();  // the layers it lights
    // Lights only what is inside this object's box (its position and scale, as a unit box): a lamp
    // then stops at its room's walls instead of shining through them, as nothing casts shadows.
    Ref<Object> room;

    Vec3 direction() const;
    // The room's box in the world; false when the light is not confined to one.
    bool room_bounds(Vec3& min, Vec3& max) const;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace ld

LD_ENUM_NAMES(ld::LightType, "Directional", "Point", "Spot");
