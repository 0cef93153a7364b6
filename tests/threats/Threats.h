#pragma once
// The threats' fixture scene driven headless, with its day cycle: the corridor's bear trap, the
// four kinds of hiding place and the gas room, and the hunter, which stands still at its start
// unless a test lets it hunt. Tests put the player where they need it, turn the view at things and
// press the buttons a player would.
#include <string>
#include <string_view>

#include "support/Game.h"
#include "threats/Morvek.h"

namespace ld {
class CharacterController;
class FirstPersonController;
class PlayerRay;
}  // namespace ld

namespace ld::test {

class Threats : public Game {
public:
    explicit Threats(bool hunting = false, uint64_t seed = 1);

    Morvek* hunter = nullptr;
    PlayerRay* ray = nullptr;
    FirstPersonController* motor = nullptr;
    CharacterController* capsule = nullptr;

    // The hunter's feet at `feet`, facing `yaw` degrees about the vertical (0: +Z), in `state`.
    void place_hunter(Vec3 feet, float yaw, MorvekEnum state);
    // The first "hunter" state change to `state` at or after `from`, and its cause; -1 if none.
    double hunter_state(std::string_view state, double from = 0.0, std::string* cause = nullptr) const;
    // Puts the player there (the capsule's centre, 0.95 m over the floor) and lets it settle.
    void go(Vec3 at);
    // Turns the view at the object's collider (or the object) and lets a frame pass.
    void look_at(std::string_view path);
    // Turns the view at the bare ceiling and lets a frame pass.
    void look_up();
    // A button pressed for one frame.
    void press(std::string_view button);
    void run(double seconds) { until(now() + seconds); }

    // Events of `type` (and, when given, with this "event" field) at or after `from`.
    int count(std::string_view type, std::string_view event = {}, double from = 0.0) const;
    // When `event` of `type` first came at or after `from`, or -1.
    double when(std::string_view type, std::string_view event, double from = 0.0) const;
    // The bank's clip was heard this many times at or after `from`.
    int heard(std::string_view clip, double from = 0.0) const;
};

}  // namespace ld::test
