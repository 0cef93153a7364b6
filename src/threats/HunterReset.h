#pragma once

namespace ld {

// Whoever hunts the player through the day: the day restart sends it back to its start to patrol
// anew (the hunter's Init). Found by type at the moment of the reset, so a house without a hunter
// simply has none to send back.
class HunterReset {
public:
    virtual ~HunterReset() = default;
    virtual void Init() = 0;
};

}  // namespace ld
