#include "app/WindowApp.h"

#include <cstdio>

#include "app/HeadlessApp.h"

namespace ld {

// Until the renderer stands, the window mode runs the scene headless and says so.
int run_window(const AppOptions& options) {
    std::fprintf(stderr, "lastday: no renderer in this build yet; running headless\n");
    AppOptions o = options;
    o.headless = true;
    return run_headless(o);
}

}  // namespace ld
