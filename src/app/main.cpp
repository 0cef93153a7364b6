#include <cstdio>
#include <string>

#include "app/AppOptions.h"
#include "app/HeadlessApp.h"
#include "app/WindowApp.h"

int main(int argc, char** argv) {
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
