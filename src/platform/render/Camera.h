#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ld {

class World;

// A view into the scene. Of all enabled cameras on active objects, the one of highest depth draws
// (the first of equal depth in scene order). Angles in degrees; the aspect follows the screen
// unless set. It looks along its object's forward (+Z) with the object's up as up.
class Camera : public Component {
public:
    float field_of_view = 60.0f;  // vertical
    bool orthographic = false;
    float orthographic_size = 5.0f;  // half the view's height in world units
    float near_plane = 0.05f;
    float far_plane = 200.0f;
    float depth = 0.0f;
    Color background{0.02f, 0.02f, 0.03f, 1.0f};
    LayerMask culling_mask = LayerMask::everything();  // the layers it draws

    // Width over height; 0 means "the screen's".
    float aspect() const;
    void set_aspect(float a) { aspect_ = a; }
    void reset_aspect() { aspect_ = 0.0f; }

    Mat4 view_matrix() const;
    Mat4 projection_matrix() const;

    // The camera that draws now, or none.
    static Camera* drawing(World& world);
    // The first drawing-capable camera tagged "MainCamera", else the drawing one.
    static Camera* main(World& world);

    void on_enable() override;

private:
    float aspect_ = 0.0f;
};

}  // namespace ld
