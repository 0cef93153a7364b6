/*
 * Runs one scene from start to end without a window and reports on the way out. The options become
 * a WorldConfig, the script is parsed before the World is built, and then one loop advances frames
 * through the ScriptRunner while it has commands and through the world directly afterwards.
 * Failures in the setup print a message and return 2.
 */
#include "app/HeadlessApp.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/ScriptRunner.h"
#include "app/StartScene.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace ld {

int run_headless(const AppOptions& o) {
    WorldConfig config;
    if (!o.content_dir.empty()) config.content_dir = o.content_dir;
    if (!o.asset_dir.empty()) config.asset_dir = o.asset_dir;
    config.store_dir = resolve_store_dir(o);
    config.quality = o.quality;
    config.seed = o.seed.value_or(1);
    config.headless = true;
    if (!o.log_file.empty()) log::open_file(o.log_file);

    std::unique_ptr<Script> script;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            std::fprintf(stderr, "lastday: the script %s cannot be read\n", o.script.c_str());
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        script = std::make_unique<Script>();
        std::string error;
        if (!parse_script(ss.str(), o.script, *script, error)) {
            std::fprintf(stderr, "lastday: %s\n", error.c_str());
            return 2;
        }
    }

    World world(config);
    world.time().set_max_delta(static_cast<float>(o.dt));  // an explicit frame time is taken as given
    // The trace, the recording and the clock are set up before the scene loads, so that loading
    // already runs with them in place.
    if (!o.trace.empty() && !world.trace().open_file(o.trace)) {
        std::fprintf(stderr, "lastday: the trace %s cannot be written\n", o.trace.c_str());
        return 2;
    }
    if (o.print_trace) world.trace().set_recording(true);
    apply_clock_option(o, world);

    std::string scene, error;
    if (!load_start_scene(world, o.scene, scene, error)) {
        std::fprintf(stderr, "lastday: %s\n", error.c_str());
        return 2;
    }
    if (o.scene.empty())
        std::fprintf(stderr, "lastday: no --scene given: running \"%s\", the first of the build list\n",
                     scene.c_str());

    // -1 means no frame limit, which happens only with a script and neither --frames nor
    // --seconds; the script then decides the end. The 1e-9 keeps rounding from adding a frame: a
    // quotient of 60.0000000000001 gives 60, not 61.
    long total = -1;
    if (o.frames) total = *o.frames;
    else if (o.seconds) total = static_cast<long>(std::ceil(*o.seconds / o.dt - 1e-9));
    else if (!script) total = 60;

    std::unique_ptr<ScriptRunner> runner;
    if (script) runner = std::make_unique<ScriptRunner>(world, std::move(*script), o.dt);
    long frames = 0;
    while (total < 0 || frames < total) {
        if (runner && !runner->finished()) {
            // A false step() counts no frame. With a limit and no quit the loop goes on, so a
            // script finished after 40 frames of --frames 100 is followed by 60 plain ones.
            if (runner->step()) {
                ++frames;
                continue;
            }
            if (runner->quit() || total < 0) break;
            continue;
        }
        world.step(o.dt);
        ++frames;
    }

    if (o.print_trace) {
        // Commas at both ends make the search match whole type names, not parts of longer ones.
        const std::string only = "," + o.print_only + ",";
        for (const auto& e : world.trace().events())
            if (o.print_only.empty() || only.find("," + e.type + ",") != std::string::npos)
                std::printf("%s\n", e.to_json().c_str());
    }
    std::printf("lastday: ran scene \"%s\" for %ld frames (%.2f s of game time)\n", scene.c_str(),
                static_cast<long>(world.time().frame()), world.time().time());
    return 0;
}

}  // namespace ld
