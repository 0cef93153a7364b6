#pragma once
// A scene with the day cycle (the game scene, the devices floor, unless told otherwise) driven
// headless: step game time, die by the script's own call, close the interstitial as a player
// would, and read when things were shown from the trace.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "support/Harness.h"

namespace ld {
class GameManager;
}

namespace ld::test {

class Game {
public:
    static constexpr float kDt = 0.05f;

    explicit Game(uint64_t seed = 1, std::string scene = "devices");

    Harness h;
    GameManager* gm = nullptr;
    double started = 0.0;  // the game clock when the scene's components started

    double now() { return h.world().time().time(); }
    // Frames of `dt` until the game clock reaches `t`. A shown interstitial is closed by a tap on
    // its close button once it is offered, as a player would; game time stands still meanwhile.
    void until(double t, float dt = kDt);
    // Dies through the script's call and runs to the start of the day's end; its time.
    double die();
    bool active(std::string_view path);

    // The first trace event of `type` at or after `from` that `match` accepts; its time, or -1.
    double first(std::string_view type, double from,
                 const std::function<bool(const TraceEvent&)>& match = nullptr) const;
    // The object at `path` was shown (or hidden) at or after `from`.
    double switched(std::string_view path, bool shown, double from) const;
    double sound(std::string_view clip, double from) const;
};

// `time` is at `edge` or within the frame after it.
::testing::AssertionResult at_edge(double time, double edge, float dt = Game::kDt);

}  // namespace ld::test
