#pragma once
// A finger on the screen, as the player's: taps on shown widgets and drags, a frame at a time.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/input/DeviceInput.h"
#include "platform/ui/Interface.h"
#include "support/Harness.h"

namespace ld::test {

class Touch {
public:
    explicit Touch(Harness& h) : h_(h) {}

    // Where a shown widget is on the screen, in pixels; fails the test when it is not shown.
    Rect rect(std::string_view path) {
        const Object* o = h_.find(path);
        const auto r = o ? h_.world().service<Interface>().rect_of(*o) : std::nullopt;
        if (!r) ADD_FAILURE() << path << " is not shown";
        return r.value_or(Rect{});
    }
    Vec2 centre(std::string_view path) { return rect(path).center(); }

    // Down and up at a point, with the frames for what it starts.
    void tap(Vec2 at, int frames = 2) {
        const int64_t id = next_++;
        in().finger_down(kSurface, id, at);
        h_.step();
        in().finger_up(kSurface, id, at);
        h_.step(frames);
    }
    void tap(std::string_view path, int frames = 2) { tap(centre(path), frames); }
    // Down at `from`, along to `to` in `steps` frames, and up there.
    void drag(Vec2 from, Vec2 to, int steps = 4) {
        const int64_t id = next_++;
        in().finger_down(kSurface, id, from);
        h_.step();
        for (int i = 1; i <= steps; ++i) {
            in().finger_move(kSurface, id, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            h_.step();
        }
        in().finger_up(kSurface, id, to);
        h_.step(2);
    }
    // A slider set by a touch at `fraction` of its length.
    void slide(std::string_view path, float fraction) {
        const Rect r = rect(path);
        tap(Vec2(r.min.x + fraction * r.width(), r.center().y));
    }

private:
    static constexpr int64_t kSurface = 11;
    DeviceInput& in() { return h_.world().service<DeviceInput>(); }
    Harness& h_;
    int64_t next_ = 1;
};

}  // namespace ld::test
