#pragma once

namespace ld {

// Whoever the player's thrown knife is meant for: for the 3 s after a throw (knifeCut clear) any
// hit on the hunter counts as the knife's. Found by type at the moment of the throw.
class KnifeTarget {
public:
    virtual ~KnifeTarget() = default;
    virtual void set_knife_cut(bool cut) = 0;
};

}  // namespace ld
