#include "platform/render/CameraTracker.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace ld {

Camera* CameraTracker::check() {
    Camera* now = Camera::drawing(world());
    // A camera that was destroyed reads as none: that is a change too.
    if (known_ && now == current_.get() && (now || !had_camera_)) return now;
    std::string path = now ? now->object().path() : std::string();
    if (world().trace().on())
        world().trace().emit("camera", {{"camera", path}, {"previous", path_}});
    known_ = true;
    current_ = Ref<Camera>(now);
    had_camera_ = now != nullptr;
    path_ = std::move(path);
    return now;
}

}  // namespace ld
