#include <cstdio>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/AppOptions.h"
#include "app/HeadlessApp.h"
#include "app/WindowApp.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Images and sounds are decoded on worker threads into buffers of hundreds of kilobytes that
    // go once uploaded: from the system directly, they go back to it when freed instead of
    // staying in a thread's heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    ld::AppOptions options;
    std::string error;
    if (!ld::parse_app_options(argc, argv, options, error)) {
        if (error.empty()) {  // --help
            std::printf("%s", ld::app_usage().c_str());
            return 0;
        }
        std::fprintf(stderr, "lastday: %s\n(lastday --help lists the options)\n", error.c_str());
        return 2;
    }
    return options.headless ? ld::run_headless(options) : ld::run_window(options);
}
