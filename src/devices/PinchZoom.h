#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Camera;

// Zooms its camera with two fingers: pinching in widens the view, spreading narrows it.
class PinchZoom : public Component {
public:
    float perspectiveZoomSpeed = 0.5f;  // degrees of field of view per pixel of pinch
    float orthoZoomSpeed = 0.5f;        // orthographic size per pixel of pinch

    void start() override;
    void update() override;

private:
    Ref<Camera> camera;
};

}  // namespace ld
