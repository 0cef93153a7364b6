#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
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
    const Mat4 world_from_camera =
        glm::translate(Mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation());
    return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world_from_camera);
}

Mat4 Camera::projection_matrix() const {
    // A view needs a positive depth range and an angle; a file that says otherwise is named once
    // and the nearest workable view drawn, rather than a matrix of infinities.
    float n = near_plane, f = far_plane, fov = field_of_view, size = orthographic_size;
    const bool bad_range = !(n > 0.0f) || !(f > n);
    const bool bad_fov = !orthographic && !(fov > 0.0f && fov < 180.0f);
    const bool bad_size = orthographic && !(size > 0.0f);
    if (bad_range || bad_fov || bad_size) {
        const char* field = bad_range ? "near/far" : bad_fov ? "fieldOfView" : "orthographicSize";
        log_warn_once("camera:" + object().path() + field, "camera \"", object().path(),
                      "\": ", field, " cannot make a view (near ", near_plane, ", far ", far_plane,
                      ", fieldOfView ", field_of_view, ", orthographicSize ", orthographic_size,
                      "); drawing with the nearest usable values");
        if (!(n > 0.0f)) n = 0.01f;
        if (!(f > n)) f = n + 1000.0f;
        fov = std::clamp(std::isfinite(fov) ? fov : 60.0f, 0.01f, 179.9f);
        if (!(size > 0.0f)) size = 0.01f;
    }
    const float a = aspect();
    if (orthographic) return glm::ortho(-size * a, size * a, -size, size, n, f);
    return glm::perspective(glm::radians(fov), a, n, f);
}

namespace {
// Going at the end of this frame: no longer counted.
bool going(const Camera& c) {
    return c.destroy_pending() || c.object().destroy_pending();
}
}  // namespace

Camera* Camera::drawing(World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.enabled_components<Camera>())
        if (!going(*c) && (!best || c->depth > best->depth)) best = c;
    return best;
}

Camera* Camera::main(World& world) {
    for (Camera* c : world.enabled_components<Camera>())
        if (!going(*c) && c->object().compare_tag("MainCamera")) return c;
    return drawing(world);
}

// The tracker reports switches between cameras; it exists once any camera has been enabled.
void Camera::on_enable() {
    world().service<CameraTracker>();
}

LD_COMPONENT(Camera, c) {
    c.help("A view into the scene; the enabled camera of highest depth draws");
    c.field("fieldOfView", &Camera::field_of_view, "Vertical field of view in degrees");
    c.field("orthographic", &Camera::orthographic, "Parallel projection instead of perspective");
    c.field("orthographicSize", &Camera::orthographic_size,
            "Half the height of an orthographic view");
    c.field("near", &Camera::near_plane, "Nearest distance drawn");
    c.field("far", &Camera::far_plane, "Farthest distance drawn");
    c.field("depth", &Camera::depth, "Of the enabled cameras, the one of highest depth draws");
    c.field("background", &Camera::background, "Colour where nothing is drawn");
    c.field("cullingMask", &Camera::culling_mask, "Layers this camera draws");
}

}  // namespace ld
