#pragma once
// What the game runs inside: a desktop or phone process, or a page in a browser. The few things
// that differ between them are asked here, so that the rest of the program is the same on all.
#include <functional>
#include <string>

namespace ld {

class World;

namespace host {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kBrowser = true;
#else
inline constexpr bool kBrowser = false;
#endif

// Runs `frame` once per display frame until it returns false, and returns true. In a browser
// the page's animation frames call it, paced by the browser (so a frame must never sleep), and
// this returns false at once: the frames go on after the caller has returned, so `frame` must
// own whatever it uses.
bool run_frames(std::function<bool()> frame);

// Shows the page `world`: its trace as it happens, and its objects and widgets by path, which the
// page's scripts and the browser tests read. Nothing happens in a process. Call it before the
// first scene loads, so that the page sees that scene come.
void attach(World& world);
void detach(World& world);

// Files in `folder` were written whole. A process's are on disk already; a browser keeps its
// folders in memory and copies the persistent ones (the store's) to IndexedDB soon after.
void files_changed(const std::string& folder);

}  // namespace host
}  // namespace ld
