#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class Button;

// The hunter's costume for the next game, chosen in the menu: one weapon, one set of clothes and
// one mask, or the usual outfit (every flag clear). The first one to start is kept across scene
// loads as Instance; the choice lives in memory only. Each menu button calls one operation, which
// sets the flags of its group and makes the new choice's button not pressable and the rest of
// the group pressable again.
//
// A menu loaded again brings a fresh copy, which does not register: it hands its buttons to
// Instance, which shows the current choice on them, and forwards every operation to Instance, so
// the choice the buttons show is the one the hunter will wear.
class TakeObjectManager : public Component {
public:
    // The registered loadout; a destroyed one reads as none.
    static Ref<TakeObjectManager> Instance;

    bool batsaw = false, scythe2 = false, scythe = false, katana = false, batred = false,
         batgreen = false, batpink = false;
    bool pinkclots = false, greenclots = false, orangeclots = false;
    bool jasonmask = false, clownmask = false, bullmask = false, foxmask = false, tommymask = false;

    Ref<Button> takeBatSaw, takeScythe, takeScythe2, takeKatana, takeBatRed, takeBatGreen, takeBatPink;
    Ref<Button> takePinkClots, takeOrangeClots, takeGreenClots;
    Ref<Button> takeJasonMask, takeClownMask, takeBullMask, takeFoxMask, takeTommyMask;
    Ref<Button> usualClotsBTN;
    std::vector<Ref<Button>> allTakeButtons;  // the fifteen option buttons

    // One option of a group: its flag set, the group's others cleared.
    void TakeBatSaw();
    void TakeScythe2();
    void TakeScythe();
    void TakeKatana();
    void TakeBatRed();
    void TakeBatGreen();
    void TakeBatPink();
    void TakePinkClots();
    void TakeGreenClots();
    void TakeOrangeClots();
    void TakeJasonMask();
    void TakeClownMask();
    void TakeBullMask();
    void TakeFoxMask();
    void TakeTommyMask();
    // The usual outfit: every flag cleared.
    void UsualClotsBTN();

    // The fifteen flags as bits, in declaration order: what the hunter would wear now.
    uint16_t choice() const;
    // Makes the buttons show the current choice: each group's chosen option not pressable, the
    // rest pressable, the usual outfit's not pressable exactly when nothing is chosen.
    void show_choice();

    void start() override;

private:
    using Flag = bool TakeObjectManager::*;
    void choose(Flag flag);
    void adopt_buttons(const TakeObjectManager& copy);
    // The registered loadout this copy's operations act on: Instance, or itself when none is.
    TakeObjectManager& target();
    void trace_choice(const char* group, const char* flag) const;
};

}  // namespace ld
