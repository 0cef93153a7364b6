#include "platform/host/Host.h"

#if !defined(__EMSCRIPTEN__)  // the browser's side is platform/web/Page.cpp

namespace ld::host {

bool run_frames(std::function<bool()> frame) {
    while (frame()) {
    }
    return true;
}

void attach(World&) {}
void detach(World&) {}
void files_changed(const std::string&) {}

}  // namespace ld::host

#endif
