#pragma once
// The menu scene driven headless: the store primed before it loads, the rewards' clock set, and
// the player's taps.
#include <functional>
#include <string>
#include <string_view>

#include "platform/io/Store.h"
#include "platform/services/WallClock.h"
#include "platform/ui/Text.h"
#include "support/Harness.h"

namespace ld::test {

class Menu {
public:
    static constexpr float kDt = 0.05f;

    explicit Menu(const std::function<void(Store&)>& prime = {}, HarnessOptions options = {},
                  const char* clock = "2024-05-01T10:00:00+02:00");

    Harness h;
    Store& store() { return h.world().store(); }
    WallClock& clock() { return h.world().service<WallClock>(); }
    std::string text(std::string_view path);
    bool shown(std::string_view path);
    // A tap and the frames for what it starts (a panel's slide) to finish.
    void tap(std::string_view path, double settle = 0.5);
    // From the front to the store's key panel.
    void open_key_panel();
};

}  // namespace ld::test
