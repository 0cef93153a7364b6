/*
 * Changes the camera's zoom by how much the distance between two fingers changed in the frame.
 * Nothing is remembered between frames, as each touch brings its own movement. The camera is
 * fetched once in start, and update does nothing without it.
 */
#include "devices/PinchZoom.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace ld {

namespace {
constexpr float kMinOrthographicSize = 0.1f;
constexpr float kMinFieldOfView = 0.1f;
constexpr float kMaxFieldOfView = 179.9f;
}  // namespace

LD_COMPONENT(PinchZoom, c) {
    c.help("Two-finger zoom of the Camera on the same object");
    c.field("perspectiveZoomSpeed", &PinchZoom::perspectiveZoomSpeed,
            "Field of view change per pixel of pinch");
    c.field("orthoZoomSpeed", &PinchZoom::orthoZoomSpeed,
            "Orthographic size change per pixel of pinch");
}

void PinchZoom::start() {
    camera = Ref<Camera>(get_component<Camera>());
}

void PinchZoom::update() {
    const std::vector<Touch>& touches = world().input().touches();
    Camera* cam = camera.get();
    // One finger gives no distance, and a third would leave the pair unclear.
    if (touches.size() != 2 || !cam) return;
    const Touch& a = touches[0];
    const Touch& b = touches[1];
    // Position minus delta is where the finger was before this movement.
    const float before = glm::distance(a.position - a.delta, b.position - b.delta);
    const float now = glm::distance(a.position, b.position);
    // Fingers going from 200 to 180 pixels apart give 20; at a speed of 0.5 the field of view
    // widens by 10 degrees, which zooms out.
    const float change = before - now;  // positive when the fingers close
    if (cam->orthographic) {
        // The floor keeps the size above zero, where the view would collapse or flip.
        cam->orthographic_size =
            std::max(cam->orthographic_size + change * orthoZoomSpeed, kMinOrthographicSize);
    } else {
        // A perspective projection breaks down at 0 and 180 degrees, so both ends stay just
        // inside.
        cam->field_of_view = std::clamp(cam->field_of_view + change * perspectiveZoomSpeed,
                                        kMinFieldOfView, kMaxFieldOfView);
    }
    Trace& trace = world().trace();
    if (trace.on() && change != 0.0f)
        trace.emit("zoom", {{"object", object().path()},
                            {"fieldOfView", cam->field_of_view},
                            {"orthographicSize", cam->orthographic_size}});
}

}  // namespace ld
