#pragma once
// Work done off the main thread: decoding files as they load, so that a window's first frame
// does not wait for each in turn.
#include <functional>
#include <future>

namespace ld::jobs {

// Runs `work` on one of the few threads kept for the whole program and says when it is done.
// The work may touch only what it was given: the main thread waits for it before reading that.
std::shared_future<void> run(std::function<void()> work);

}  // namespace ld::jobs
