#pragma once
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Service.h"

namespace ld {

class Camera;

// Knows which camera draws and reports every change as a "camera" trace event with the camera's
// object path ("" when none draws) and the one before. It looks once a frame just before drawing
// (after the frame's destruction and scene load) and right after a scene load; headless runs call
// the same hook, so scripts see exactly the switches a player would.
class CameraTracker : public Service {
public:
    using Service::Service;

    void render() override { check(); }
    void scene_loaded() override { check(); }
    // Looks again now; returns the drawing camera.
    Camera* check();
    Camera* current() const { return current_.get(); }
    const std::string& current_path() const noexcept { return path_; }

private:
    Ref<Camera> current_;
    std::string path_;
    bool known_ = false;
    bool had_camera_ = false;
};

}  // namespace ld
