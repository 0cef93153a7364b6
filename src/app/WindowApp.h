#pragma once
#include "app/AppOptions.h"

namespace ld {

// Opens the game's window (or renders offscreen for --screenshot) and runs the main loop.
int run_window(const AppOptions& options);

}  // namespace ld
