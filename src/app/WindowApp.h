#pragma once
#include "app/AppOptions.h"

namespace ld {

// Opens the game's window and runs the main loop: each frame polls the platform's events into the
// world's input, steps the world (which draws) and shows the frame, paced by the display. With
// --screenshot it renders --frames frames (default 60) at a fixed 1/60 s in a hidden window,
// falling back to SDL's offscreen driver where no display is reachable, saves the last as PNG and
// exits. Returns 0, 2 for a bad scene or file, 3 when no window or GL context could be had.
int run_window(const AppOptions& options);

}  // namespace ld
