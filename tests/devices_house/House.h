#pragma once
// A bare room for the house devices: the player (look component and camera), the sound bank with
// every clip, and whatever objects a test adds. Tests turn the view, put items in the hand, press
// the devices' buttons and check what the player would see and hear.
#include <string>
#include <string_view>
#include <vector>

#include "support/Harness.h"

namespace ld {
class PlayerRay;
}

namespace ld::test {

class House {
public:
    // `objects`: scene objects, written as the members of a JSON list. The player stands at the
    // origin, its eye 1.6 m up, facing +Z; a button is any object ("Buttons/Key942").
    explicit House(std::string_view objects);

    Harness h;
    PlayerRay* ray = nullptr;

    // Turns the view to the object's position (or its collider's centre) and lets a frame pass.
    void look_at(std::string_view path);
    // Turns the view to the empty sky and lets a frame pass.
    void look_away();
    // Puts an item in the hand, as a take would (no hand object is shown).
    void hold_item(std::string item);
    // Presses a virtual button for one frame of `dt`.
    void press(std::string_view button, float dt = Harness::kDefaultDt);
    void step(int frames = 1, float dt = Harness::kDefaultDt) { h.step(frames, dt); }
    // Frames of `dt` for as long as the game clock stays at or before `time`.
    void run_until(double time, float dt = Harness::kDefaultDt);

    bool shown(std::string_view path);
    // The bank's clips heard so far, in order ("unLock"), and the game time of each.
    std::vector<std::string> sounds() const;
    std::vector<double> sound_times(std::string_view clip) const;
    // The "device" trace events' actions of one device object so far.
    std::vector<std::string> actions(std::string_view object_path) const;
    double now() { return h.world().time().time(); }
};

// An object with a box collider of `size` metres at `position`, as JSON: `keys` are more of its
// keys ("\"tag\": \"case\""), `components` more of its components, both written as JSON members.
std::string box(std::string_view name, std::string_view position, std::string_view keys = "",
                std::string_view components = "", std::string_view size = "[0.3, 0.3, 0.3]");

}  // namespace ld::test
