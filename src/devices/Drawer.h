#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "player/PromptState.h"
#include "player/Takeable.h"

namespace ld {

// A drawer that slides 0.3 m out along its local x and back in at 1 m/s; the flag that is set
// holds it at its end, and what lies in it comes along. A locked drawer never moves.
class Drawer : public Component, public Takeable, public PromptState {
public:
    bool open = false;
    bool close = false;
    bool locked = false;

    // "take": turns the drawer round, out if it was going in and in if it was going out.
    void on_take() override;
    int take_order() const override { return 1; }
    std::string_view prompt_tag() const override { return "drawer"; }
    bool stands_open() const override { return open; }

    void start() override;
    void update() override;

private:
    // Moves what lies inside by the drawer's own move since the last frame.
    void carry_contents(const Mat4& was, Vec3 moved) const;

    Vec3 openVector{0.0f};
    Vec3 oldPos{0.0f};
    // The box its colliders enclose, in its own space: what lies in it rides along.
    Vec3 inside_min{0.0f}, inside_max{0.0f};
};

}  // namespace ld
