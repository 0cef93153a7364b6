#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Rect.h"

namespace ld {

class RectTransform;
class Settings;

// The on-screen controls as the player has them: the authored layout, mirrored from side to side
// for a left-handed player (the stick's zone and every button change sides), with the buttons the
// player moved or resized in their new place. It sits on the controls' canvas and lays them out
// again whenever the settings change.
//
// The buttons that share one place in the authored layout (those never shown together: crouch and
// get up, the three weapons, every device's own button) form a cell, moved and sized as one and
// named after its first button.
class ControlsLayout : public Component {
public:
    struct Cell {
        std::string name;
        std::vector<Ref<RectTransform>> buttons;
        bool movable = false;  // placed in the canvas itself, where a placement is measured
    };
    // The cells, from the authored layout (also before this component has started).
    const std::vector<Cell>& cells();
    // Lays the controls out for the current settings (also before start: the settings' editor
    // lays out a copy of the controls that never starts).
    void apply();
    // Where a cell's first button is now, in dp, on a canvas of `area` dp.
    Rect cell_rect(const Cell& cell, Vec2 area) const;
    // The placement that puts a cell at `rect` (dp) on a canvas of `area` dp, in the terms the
    // settings keep (as for a right-handed player).
    Vec2 placement_of(const Rect& rect, Vec2 area) const;

    void start() override;
    void update() override;

private:
    struct Authored {
        Ref<RectTransform> rect;
        Vec2 anchor_min, anchor_max, pivot, position, size;
        bool mirrors = true;  // false inside a button: its own picture keeps its sides
    };
    void capture();
    Settings& settings() const;

    std::vector<Authored> authored_;
    std::vector<Cell> cells_;
    bool captured_ = false;
    uint64_t seen_ = 0;
};

}  // namespace ld
