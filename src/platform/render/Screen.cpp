#include "platform/render/Screen.h"

#include "platform/core/World.h"

namespace ld {

void Screen::set_resolution(int width, int height, bool fullscreen) {
    requested_ = true;
    req_w_ = width;
    req_h_ = height;
    req_full_ = fullscreen;
    // Headless there is no window to change: the scene is drawn at the request on the screen as
    // it is, as on a phone.
    if (world().config().headless) {
        set_render_size(width, height);
        fullscreen_ = fullscreen;
    }
    if (world().trace().on())
        world().trace().emit("resolution",
                             {{"width", width}, {"height", height}, {"fullscreen", fullscreen}});
}

}  // namespace ld
