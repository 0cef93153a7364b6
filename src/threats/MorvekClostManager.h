#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

// Dresses the hunter once, when the game scene starts, in the costume chosen in the menu: the
// first chosen weapon, clothes and mask of each group are shown and the rest hidden; the usual
// bat and clothes stand in where nothing was chosen.
class MorvekClostManager : public Component {
public:
    Ref<Object> batsaw, scythe2, scythe, katana, batred, batgreen, batpink;
    Ref<Object> pinkclots, greenclots, orangeclots;
    Ref<Object> jasonmask, clownmask, bullmask, foxmask, tommymask;
    Ref<Object> usualClots, usualBat;

    void start() override;
};

}  // namespace ld
