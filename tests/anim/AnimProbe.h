#pragma once
// A component that notes the animation events it receives, and helpers for animation tests.
#include <string>
#include <string_view>

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "support/Harness.h"

namespace ld::test {

class AnimProbe : public Component {
public:
    std::string log;  // "Start Mid End ..." in the order received
    int box_on = 0, box_off = 0;

    void Start() { note("Start"); }
    void Mid() { note("Mid"); }
    void End() { note("End"); }
    void Count(int n) { note("Count" + std::to_string(n)); }
    void Say(std::string s) { note("Say:" + s); }
    void boxEnable() { ++box_on; }
    void boxDisable() { ++box_off; }

private:
    void note(const std::string& s) { log += (log.empty() ? "" : " ") + s; }
};

// Parses a controller and keeps it in the world's assets under `name`.
Asset<AnimatorController> add_controller(Harness& h, const std::string& name,
                                         std::string_view json);

}  // namespace ld::test
