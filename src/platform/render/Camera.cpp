#include "platform/render/Camera.h"

#include "platform/core/World.h"
#include "platform/io/Registry.h"
#include "platform/render/CameraTracker.h"
#include "platform/render/Screen.h"

namespace ld {

float Camera::aspect() const {
    if (aspect_ > 0.0f) return aspect_;
    if (auto* s = world().find_service<Screen>()) return s->aspect();
    return 800.0f / 500.0f;
}

Mat4 Camera::view_matrix() const {
    // World axes are +X right, +Y up, +Z forward; GL looks down -Z, so the view flips Z.
    const Mat4 world_from_camera = glm::translate(Mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation());
    return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world_from_camera);
}

Mat4 Camera::projection_matrix() const {
    const float a = aspect();
    if (orthographic)
        return glm::ortho(-orthographic_size * a, orthographic_size * a, -orthographic_size, orthographic_size,
                          near_plane, far_plane);
    return glm::perspective(glm::radians(field_of_view), a, near_plane, far_plane);
}

Camera* Camera::drawing(World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.find_objects_of_type<Camera>())
        if (c->enabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

Camera* Camera::main(World& world) {
    for (Camera* c : world.find_objects_of_type<Camera>())
        if (c->enabled() && c->object().compare_tag("MainCamera")) return c;
    return drawing(world);
}

// The tracker reports switches between cameras; it exists once any camera has been enabled.
void Camera::on_enable() { world().service<CameraTracker>(); }
void Camera::on_disable() {}

LD_COMPONENT(Camera, c) {
    c.help("A view into the scene; the enabled camera of highest depth draws");
    c.field("fieldOfView", &Camera::field_of_view, "Vertical field of view in degrees");
    c.field("orthographic", &Camera::orthographic, "Parallel projection instead of perspective");
    c.field("orthographicSize", &Camera::orthographic_size, "Half the height of an orthographic view");
    c.field("near", &Camera::near_plane, "Nearest distance drawn");
    c.field("far", &Camera::far_plane, "Farthest distance drawn");
    c.field("depth", &Camera::depth, "Of the enabled cameras, the one of highest depth draws");
    c.field("background", &Camera::background, "Colour where nothing is drawn");
    c.field("cullingMask", &Camera::culling_mask, "Layers this camera draws");
}

}  // namespace ld
