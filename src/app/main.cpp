#include <cstdio>
#include <string>

#include "app/AppOptions.h"
#include "app/HeadlessApp.h"
#include "app/WindowApp.h"

int main(int argc, char** argv) {
    ld::AppOptions options;
    std::string error;
    if (!ld::parse_app_options(argc, argv, options, error)) {
        if (!error.empty()) std::fprintf(stderr, "lastday: %s\n", error.c_str());
        std::fprintf(stderr, "%s", ld::app_usage().c_str());
        return error.empty() ? 0 : 2;
    }
    return options.headless ? ld::run_headless(options) : ld::run_window(options);
}
