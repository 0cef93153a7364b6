#include "flow/CameraQualitySettings.h"

#include "platform/core/World.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace ld {

LD_COMPONENT(CameraQualitySettings, c) {
    c.help("Sets the resolution to 800 x 500 when its scene starts; every camera keeps the screen's proportions");
}

void CameraQualitySettings::start() {
    Screen& screen = world().service<Screen>();
    // The screen's real size: the request below changes what the scene is drawn at, never this
    // (reading the resolution back after a first start would give 800 x 500 and stretch the view).
    const int width = screen.width(), height = screen.height();
    screen.set_resolution(800, 500, true);
    // Cameras follow the real screen's aspect, which keeps its last good value while the screen
    // has no area (minimised, or a window not yet shown), so there is never a division by zero.
    int cameras = 0;
    for (Camera* c : world().find_objects_of_type<Camera>(true)) {
        c->reset_aspect();
        ++cameras;
    }
    Trace& t = world().trace();
    if (t.on())
        t.emit("quality", {{"screenWidth", width},
                           {"screenHeight", height},
                           {"aspect", screen.aspect()},
                           {"cameras", cameras}});
}

}  // namespace ld
