/*
 * Reduces SDL's application and window events to one flag, seen or unseen, and reports only
 * changes of it. Events that just move the focus are ignored, so a window behind the one in use
 * still counts as seen.
 */
#include "app/WindowActivity.h"

#include <SDL.h>

#include "platform/core/World.h"

namespace ld {

bool WindowActivity::on_event(const SDL_Event& e) {
    const bool was = seen_;
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            set_seen(false);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            set_seen(true);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    set_seen(false);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    set_seen(true);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return seen_ != was;
}

void WindowActivity::set_seen(bool seen) {
    // SDL can send several events for one change. Going to the background, the first clears the
    // flag and the second stops here, so there is one trace event and on_event returns true once.
    if (seen == seen_) return;
    seen_ = seen;
    Trace& trace = world_.trace();
    if (trace.on()) trace.emit("window", {{"seen", seen}});
}

}  // namespace ld
