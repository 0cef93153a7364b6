#pragma once

namespace ld {

// A piece of the house the player works with the general "take" button: a door, a drawer, a
// cabinet door. The look component shows "take" while it looks at one and, on a press, works every
// piece the target carries, in take order; each piece makes its own sound.
class Takeable {
public:
    virtual ~Takeable() = default;
    virtual void on_take() = 0;
    // Doors before drawers before cabinet doors, when one object carries several.
    virtual int take_order() const = 0;
};

}  // namespace ld
