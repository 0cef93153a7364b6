/*
 * Turns the log's stderr output off and resets its first-time state before building a headless
 * World over the default content.
 */
#include "fuzz/targets/FuzzWorld.h"

#include "platform/core/Log.h"

namespace ld::fuzz {

std::unique_ptr<World> make_world() {
    log::set_stderr(false);
    log::reset_first_times();
    WorldConfig config;
    config.content_dir = LD_DEFAULT_CONTENT_DIR;
    config.asset_dir.clear();
    config.headless = true;
    return std::make_unique<World>(config);
}

}  // namespace ld::fuzz
