/*
 * Turns the command line into an AppOptions and supplies the helpers that later act on it.
 * parse_app_options walks argv once, checks values as it meets them and stops at the first bad one
 * with a message; its limits and trace types are the ones app_usage describes to the user.
 * resolve_store_dir and apply_clock_option work on the filled options, the latter on a World that
 * must already exist, which is why the clock text is checked in parsing but converted again later.
 */
#include "app/AppOptions.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/Script.h"
#include "app/TraceTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/WallClock.h"

namespace ld {

namespace {
std::string trace_type_list() {
    std::string out;
    // The separator depends on whether out is still empty, so none precedes the first type;
    // wrapped breaks lines at this same comma and space.
    for (std::string_view t : trace_types()) (out += out.empty() ? "" : ", ") += t;
    return out;
}

// Lines of at most `width` characters, broken after a comma and a space.
std::string wrapped(const std::string& text, size_t width) {
    std::string out;
    size_t line = 0;
    // Each piece keeps its trailing comma and space, and both count towards the width. With width
    // 8, "aa, bb, cc" gives pieces of 4, 4 and 2 characters: two fill the first line, the third
    // would make it 10, so "cc" starts a new line.
    for (size_t from = 0; from < text.size();) {
        size_t to = text.find(", ", from);
        to = to == std::string::npos ? text.size() : to + 2;
        // Testing line > 0 lets a piece longer than width stand on its own line, and guarantees
        // that out is not empty and ends in the space overwritten here.
        if (line > 0 && line + (to - from) > width) {
            out.back() = '\n';  // the space after the comma
            line = 0;
        }
        out.append(text, from, to - from);
        line += to - from;
        from = to;
    }
    return out + "\n";
}

}  // namespace

// The limits in this text are typed by hand, so a change to kMinFrameTime, kMaxFrameTime or the
// script limits needs the same change here. Only the trace type list is built at run time.
std::string app_usage() {
    return "usage: lastday [OPTION...]          play in a window\n"
           "       lastday --headless [OPTION...] run a scene with no window, GL or sound device\n"
           "\n"
           "  --scene NAME        open this scene of content/build.json (default: the first one)\n"
           "  --headless          no window: run deterministically, frame by frame, and say what\n"
           "                      happened; with no --frames, --seconds or --script, 60 frames\n"
           "  --frames N          stop after N frames (at most 100000000)\n"
           "  --seconds S         headless: stop after S seconds of game time (at most 86400)\n"
           "  --dt S              headless: the frame time in seconds, 0.0001 to 1 (default 1/60)\n"
           "  --seed N            the random numbers' seed (headless default 1; a window takes a\n"
           "                      new one each run)\n"
           "  --script FILE       headless: play the commands of FILE (see content/README.md)\n"
           "  --trace FILE        write every event of the run to FILE, one JSON object a line\n"
           "  --print-trace[=T,T] headless: print the events at the end, or only those of the\n"
           "                      types T\n"
           "  --store DIR         keep the saved keys and cards in DIR (default: $LASTDAY_STORE_DIR,\n"
           "                      else the user's data folder)\n"
           "  --content DIR       read scenes, templates and animations from DIR\n"
           "  --assets DIR        read generated meshes, textures and sounds from DIR\n"
           "  --log FILE          also write the log to FILE\n"
           "  --screenshot FILE   render --frames frames (default 60) at 1/60 s in a hidden window,\n"
           "                      save the last one to FILE as PNG, and quit\n"
           "  --size WxH          open the window at this size (default 800x500)\n"
           "  --fullscreen        open full screen (F11 toggles it while playing)\n"
           "  --show-frame-time   show the frame times in the top left corner\n"
           "  --quality LEVEL     low (no antialiasing), medium (2x) or high (4x) for this run,\n"
           "                      instead of the level the device chose on its first start\n"
           "  --clock DATE        the wall clock the rewards go by starts at DATE and runs on:\n"
           "                      2024-05-01T23:59:30, or with its zone, 2024-05-01T23:59:30+02:00\n"
           "  --help, -h          print this and quit\n"
           "\n" +
           wrapped("Trace types: " + trace_type_list(), 96);
}

// Options go into o as they are read, so after a failure o keeps what came before the bad
// argument. False with an empty error means that help was asked for, not that something was wrong;
// the caller has to tell the two apart.
bool parse_app_options(int argc, char** argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Advances the loop's own i, so the value is not read again as an option. It is taken
        // whatever it looks like: "--scene --headless" asks for a scene called "--headless".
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
            // strtod has to stop at the terminating zero, which refuses "10x", and isfinite
            // refuses the "inf" and "nan" it understands. out is written even on failure, so
            // callers pass the local d and copy it to o only after success.
            out = std::strtod(v, &end);
            if (!end || *end != '\0' || !std::isfinite(out) || out < lo || out > hi ||
                (whole && std::floor(out) != out)) {
                // Whole bounds are printed with all their digits, since %g would show 100000000 as
                // 1e+08; 0.0001 still goes through %g.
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
            // A seed does not go through number because a double cannot hold every 64-bit integer:
            // 9007199254740993 would become 9007199254740992.
            const char* v = value("a seed");
            if (!v) return false;
            char* end = nullptr;
            // strtoull sets errno on overflow but does not clear it on success, so a stale ERANGE
            // would refuse a good seed.
            errno = 0;
            const unsigned long long seed = std::strtoull(v, &end, 10);
            // The minus needs its own test because strtoull accepts "-1" and returns
            // 18446744073709551615; an empty argument would otherwise pass as 0.
            if (!*v || *v == '-' || *end != '\0' || errno == ERANGE) {
                error = "--seed: \"" + log::printable(v) + "\" is not a whole number from 0 to 18446744073709551615";
                return false;
            }
            o.seed = seed;
        } else if (a == "--script" || a == "--trace" || a == "--store" || a == "--content" || a == "--assets" ||
                   a == "--log" || a == "--screenshot") {
            const char* v = value("a path");
            if (!v) return false;
            // The last choice has no test of its own: a path option added to the condition above
            // but not to this chain would end up in o.screenshot.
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
                error = std::string("--clock: \"") + log::printable(v) + "\" is not a date and time like 2024-05-01T23:59:30+02:00";
                return false;
            }
            o.clock = v;
        } else if (a == "--print-trace") {
            o.print_trace = true;
        } else if (a.rfind("--print-trace=", 0) == 0) {
            o.print_trace = true;
            o.print_only = std::string(a.substr(14));
            // The bound is inclusive so that a trailing comma yields one last empty name, which is
            // checked like the others. For "A,B" the names end at 1 and at 3, the length standing
            // in for the missing comma, and from goes 0, 2, 4 and leaves the loop.
            for (size_t from = 0; from <= o.print_only.size();) {
                const size_t comma = std::min(o.print_only.find(',', from), o.print_only.size());
                const std::string_view type = std::string_view(o.print_only).substr(from, comma - from);
                if (!is_trace_type(type)) {
                    error = "--print-trace: no event type is called \"" + std::string(type) +
                            "\"; the types are: " + trace_type_list();
                    return false;
                }
                from = comma + 1;
            }
        } else if (a == "--show-frame-time") {
            o.show_frame_time = true;
        } else if (a == "--quality") {
            const char* v = value("low, medium or high");
            if (!v) return false;
            const std::string_view q = v;
            o.quality = q == "low" ? 0 : q == "medium" ? 1 : q == "high" ? 2 : -1;
            if (o.quality < 0)
                return error = "--quality: \"" + std::string(q) + "\" is not low, medium or high", false;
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
    // A variable set to nothing counts as not set, so the search goes on to the data folder.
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
    // Text that came through parse_app_options has already passed this parse; in an AppOptions
    // filled some other way, bad text leaves the clock alone without a message.
    if (const auto r = WallClock::parse(options.clock)) world.service<WallClock>().set(r->utc, r->offset);
}

}  // namespace ld
