#include "platform/render/Screen.h"

#include "platform/core/World.h"

namespace ld {

void Screen::set_resolution(int width, int height, bool fullscreen) {
    requested_ = true;
    req_w_ = width;
    req_h_ = height;
    req_full_ = fullscreen;
    // Headless, the request is the screen.
    if (world().config().headless) {
        width_ = width;
        height_ = height;
        fullscreen_ = fullscreen;
    }
    if (world().trace().on())
        world().trace().emit("resolution",
                             {{"width", width}, {"height", height}, {"fullscreen", fullscreen}});
}

}  // namespace ld
