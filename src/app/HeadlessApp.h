#pragma once
#include "app/AppOptions.h"

namespace ld {

// Runs a scene with no window, no GL and no sound device, deterministically from its seed.
int run_headless(const AppOptions& options);

}  // namespace ld
