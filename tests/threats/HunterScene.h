#pragma once
// The hunter's fixture scene (content/scenes/hunter.json) driven headless: the hunter, the player,
// their components, and helpers to put them somewhere, knock the hunter down and read the trace.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "support/Harness.h"
#include "threats/Morvek.h"

namespace ld {
class NavMeshAgent;
class FirstPersonController;
class PlayerRay;
}

namespace ld::test {

inline constexpr float kDt = Harness::kDefaultDt;

// The hall, west: 6 m wide (x -6 to 0) and 14 m long (z -7 to 7); the stairs rise along its west
// wall from z 3.1 to the landing room at 2 m (z 7 to 11). The south room (x 0 to 6, z -7 to 0)
// and the north room (z 0 to 7) open off the hall's east wall.
inline constexpr float kLineX = -3.0f;  // a clear line down the hall, z -6.8 to 6.8

struct HunterScene {
    Harness h;
    Object* body = nullptr;  // the hunter's object
    Morvek* hunter = nullptr;
    NavMeshAgent* agent = nullptr;
    Object* player = nullptr;
    PlayerRay* ray = nullptr;
    FirstPersonController* fpc = nullptr;

    // `edit` may change the scene's objects after loading, before anything has started.
    explicit HunterScene(uint64_t seed = 1, const std::function<void(HunterScene&)>& edit = {});

    double now() { return h.world().time().time(); }
    void step(int frames = 1, float dt = kDt) { h.step(frames, dt); }
    void run_for(double seconds, float dt = kDt) { h.run_for(seconds, dt); }
    // Frames of `dt` until `done` holds or `limit` seconds have passed; whether it held.
    bool run_until(const std::function<bool()>& done, double limit, float dt = kDt);

    // The hunter at `feet`, facing `yaw` degrees about the vertical (0: +Z), in `state`; standing
    // (Empty) it neither walks nor turns.
    void place_hunter(Vec3 feet, float yaw, MorvekEnum state = MorvekEnum::Empty);
    // The player's feet at `feet`.
    void place_player(Vec3 feet);
    // A blow on the standing hunter from an object of that tag held at `from` (as a swung bat or a
    // flying projectile would land).
    void strike(std::string_view tag, Vec3 from);

    // The hunter's state changes so far ("Empty", "Follow"), and the times of a bank clip.
    std::vector<std::string> states() const;
    std::vector<double> sound_times(std::string_view clip) const;
    std::vector<const TraceEvent*> events(std::string_view type) const { return h.events(type); }
    // Game time of the first event of `type` whose field `key` reads `value`, after `after`; -1 if none.
    double first(std::string_view type, std::string_view key, std::string_view value, double after = -1) const;
};

}  // namespace ld::test
