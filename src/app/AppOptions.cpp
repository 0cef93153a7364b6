#include "app/AppOptions.h"

#include <SDL.h>

#include "platform/core/World.h"
#include "platform/services/WallClock.h"

#include <cstdlib>
#include <string_view>

namespace ld {

std::string app_usage() {
    return "usage: lastday [--scene NAME] [--screenshot FILE --frames N] [--size WxH] [--fullscreen]\n"
           "               [--show-frame-time] [--store DIR] [--seed N] [--log FILE] [--clock DATE]\n"
           "       lastday --headless --scene NAME [--frames N | --seconds S] [--dt S] [--seed N]\n"
           "               [--script FILE] [--trace FILE] [--print-trace[=TYPE,TYPE...]] [--store DIR]\n"
           "               [--content DIR] [--assets DIR] [--log FILE] [--clock DATE]\n"
           "  --clock 2024-05-01T23:59:30[+02:00]  the rewards' wall clock starts there (and runs on)\n";
}

bool parse_app_options(int argc, char** argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        auto number = [&](const char* what, double& out) {
            const char* v = value(what);
            if (!v) return false;
            char* end = nullptr;
            out = std::strtod(v, &end);
            if (!end || *end != '\0') {
                error = std::string(a) + ": \"" + v + "\" is not a number";
                return false;
            }
            return true;
        };
        double d = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene") {
            const char* v = value("a scene name");
            if (!v) return false;
            o.scene = v;
        } else if (a == "--frames") {
            if (!number("a number of frames", d)) return false;
            if (d < 0) return error = "--frames must not be negative", false;
            o.frames = static_cast<long>(d);
        } else if (a == "--seconds") {
            if (!number("a number of seconds", d)) return false;
            if (d < 0) return error = "--seconds must not be negative", false;
            o.seconds = d;
        } else if (a == "--dt") {
            if (!number("a frame time in seconds", d)) return false;
            if (d <= 0) return error = "--dt must be above 0", false;
            o.dt = d;
        } else if (a == "--seed") {
            if (!number("a seed", d)) return false;
            o.seed = static_cast<uint64_t>(d);
        } else if (a == "--script" || a == "--trace" || a == "--store" || a == "--content" || a == "--assets" ||
                   a == "--log" || a == "--screenshot") {
            const char* v = value("a path");
            if (!v) return false;
            std::string& dst = a == "--script"    ? o.script
                               : a == "--trace"   ? o.trace
                               : a == "--store"   ? o.store_dir
                               : a == "--content" ? o.content_dir
                               : a == "--assets"  ? o.asset_dir
                               : a == "--log"     ? o.log_file
                                                  : o.screenshot;
            dst = v;
        } else if (a == "--clock") {
            const char* v = value("a date and time, 2024-05-01T23:59:30 or 2024-05-01T23:59:30+02:00");
            if (!v) return false;
            if (!WallClock::parse(v)) {
                error = std::string("--clock: \"") + v + "\" is not a date and time like 2024-05-01T23:59:30+02:00";
                return false;
            }
            o.clock = v;
        } else if (a == "--print-trace") {
            o.print_trace = true;
        } else if (a.rfind("--print-trace=", 0) == 0) {
            o.print_trace = true;
            o.print_only = std::string(a.substr(14));
        } else if (a == "--show-frame-time") {
            o.show_frame_time = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--size") {
            const char* v = value("WIDTHxHEIGHT");
            if (!v) return false;
            int w = 0, h = 0;
            if (std::sscanf(v, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
                error = std::string("--size: \"") + v + "\" is not WIDTHxHEIGHT";
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--help" || a == "-h") {
            error = "";
            return false;
        } else {
            error = "unknown option " + std::string(a);
            return false;
        }
    }
    return true;
}

std::string resolve_store_dir(const AppOptions& options) {
    if (!options.store_dir.empty()) return options.store_dir;
    if (const char* env = std::getenv("LASTDAY_STORE_DIR"); env && *env) return env;
    if (char* pref = SDL_GetPrefPath("LastDayStudio", "LastDay")) {
        std::string dir = pref;
        SDL_free(pref);
        return dir;
    }
    return ".";
}

void apply_clock_option(const AppOptions& options, World& world) {
    if (options.clock.empty()) return;
    if (const auto r = WallClock::parse(options.clock)) world.service<WallClock>().set(r->utc, r->offset);
}

}  // namespace ld
