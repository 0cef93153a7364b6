#include "app/AppOptions.h"

#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/Script.h"
#include "platform/core/Log.h"

namespace ld {

std::string app_usage() {
    return "usage: lastday [--scene NAME] [--screenshot FILE --frames N] [--size WxH] [--fullscreen]\n"
           "               [--show-frame-time] [--store DIR] [--seed N] [--log FILE]\n"
           "       lastday --headless --scene NAME [--frames N | --seconds S] [--dt S] [--seed N]\n"
           "               [--script FILE] [--trace FILE] [--print-trace[=TYPE,TYPE...]] [--store DIR]\n"
           "               [--content DIR] [--assets DIR] [--log FILE]\n";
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
        // A finite number from `lo` to `hi`, whole when asked.
        auto number = [&](const char* what, double& out, double lo, double hi, bool whole) {
            const char* v = value(what);
            if (!v) return false;
            char* end = nullptr;
            out = std::strtod(v, &end);
            if (!end || *end != '\0' || !std::isfinite(out) || out < lo || out > hi ||
                (whole && std::floor(out) != out)) {
                auto text = [](double x) {
                    char buf[32];
                    std::snprintf(buf, sizeof buf, std::floor(x) == x ? "%.0f" : "%g", x);
                    return std::string(buf);
                };
                error = std::string(a) + ": \"" + log::printable(v) + "\" is not " + what + " from " + text(lo) +
                        " to " + text(hi);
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
            if (!number("a whole number of frames", d, 0, kMaxScriptFrames, true)) return false;
            o.frames = static_cast<long>(d);
        } else if (a == "--seconds") {
            if (!number("a number of seconds", d, 0, kMaxScriptSeconds, false)) return false;
            o.seconds = d;
        } else if (a == "--dt") {
            if (!number("a frame time in seconds", d, kMinFrameTime, kMaxFrameTime, false)) return false;
            o.dt = d;
        } else if (a == "--seed") {
            const char* v = value("a seed");
            if (!v) return false;
            char* end = nullptr;
            errno = 0;
            const unsigned long long seed = std::strtoull(v, &end, 10);
            if (!*v || *v == '-' || *end != '\0' || errno == ERANGE) {
                error = "--seed: \"" + log::printable(v) + "\" is not a whole number from 0 to 18446744073709551615";
                return false;
            }
            o.seed = seed;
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
            error = "unknown option " + log::printable(a);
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

}  // namespace ld
