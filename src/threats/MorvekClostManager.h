#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

// Dresses the hunter once, when the game scene starts, in the costume chosen in the menu: the
// first chosen weapon, clothes and mask of each group are shown and the rest hidden; the usual
// bat and clothes stand in where nothing was chosen. The menu's hunter follows the loadout and is
// dressed again the moment the choice changes.
class MorvekClostManager : public Component {
public:
    Ref<Object> batsaw, scythe2, scythe, katana, batred, batgreen, batpink;
    Ref<Object> pinkclots, greenclots, orangeclots;
    Ref<Object> jasonmask, clownmask, bullmask, foxmask, tommymask;
    Ref<Object> usualClots, usualBat;
    bool followLoadout = false;

    // Shows the chosen costume now (traced as "costume").
    void Dress();

    void start() override;
    void update() override;

private:
    uint16_t dressed_ = 0;  // the loadout's choice last dressed
};

}  // namespace ld
