#pragma once
// Turns the platform's raw events (touch, mouse, keyboard, gamepad) into the world's input: the
// touches the interface hit-tests, and the virtual buttons and axes the game reads (see
// DeviceInput for the desktop mapping). The window's main loop hands every event over and calls
// begin_platform_input_frame() once before each world step.
union SDL_Event;

namespace ld {

class World;

// Before SDL_Init: fingers make no mouse events and the mouse makes no touch events, so a tap is
// one press, not two. Events synthesised anyway are ignored.
void prepare_platform_input();
// Once, when the window's world is made: a desktop has its keyboard at hand from the first frame,
// so the on-screen buttons show their keys at once; a phone shows them once a key or a pad is used.
void start_platform_input(World& world);
void feed_platform_event(World& world, const SDL_Event& event);
// Once a frame, before World::step: ends touches that lifted, keeps held keys and sticks applied.
void begin_platform_input_frame(World& world);
// The window lost focus: nothing may stay held.
void release_platform_input(World& world);

}  // namespace ld
