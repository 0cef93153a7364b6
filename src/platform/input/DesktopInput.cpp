#include "platform/input/DesktopInput.h"

#include <SDL.h>

#include "platform/core/World.h"

namespace ld {

// The keyboard alone, until the interface engineer maps touch, mouse and gamepad.
void feed_platform_event(World& world, const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    if (e.key.repeat) return;
    const char* name = SDL_GetScancodeName(e.key.keysym.scancode);
    if (!name || !*name) return;
    std::string key = name;
    if (e.key.keysym.scancode == SDL_SCANCODE_LSHIFT) key = "LeftShift";
    if (e.type == SDL_KEYDOWN)
        world.input().keys().press(key);
    else
        world.input().keys().release(key);
}

void begin_platform_input_frame(World&) {}

void release_platform_input(World& world) { world.input().release_all(); }

}  // namespace ld
