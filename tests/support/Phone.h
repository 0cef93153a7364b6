#pragma once
// A screen the game is played on: its size in pixels and its safe area's insets.
#include "platform/render/Screen.h"
#include "platform/ui/Rect.h"

namespace ld::test {

struct Phone {
    const char* name;
    int w, h;
    float left, right, top, bottom;  // the safe area's insets

    void put_on(Screen& screen) const {
        screen.set_size(w, h);
        screen.safe_left = left;
        screen.safe_right = right;
        screen.safe_top = top;
        screen.safe_bottom = bottom;
    }
    Rect safe_area() const {
        return Rect{{left, bottom}, {static_cast<float>(w) - right, static_cast<float>(h) - top}};
    }
};

}  // namespace ld::test
