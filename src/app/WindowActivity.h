#pragma once
union SDL_Event;

namespace ld {

class World;

// Whether the player can see the window. Minimised, hidden or sent to the background (a phone's
// home button), it is not drawn and the main loop wakes only a few times a second, so an unseen
// game keeps no core busy; the event that brings it back ends the wait at once.
class WindowActivity {
public:
    static constexpr int kUnseenWaitMs = 100;

    explicit WindowActivity(World& world) : world_(world) {}

    // Notes the window and application events that hide or show it; true when it changed.
    bool on_event(const SDL_Event& event);
    bool seen() const noexcept { return seen_; }

private:
    void set_seen(bool seen);

    World& world_;
    bool seen_ = true;
};

}  // namespace ld
