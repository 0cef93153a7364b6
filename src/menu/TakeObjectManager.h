#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

// The hunter's costume for the next game, chosen in the menu: one weapon, one set of clothes and
// one mask, or the usual outfit (every flag clear). The first one to start is kept across scene
// loads as Instance; the choice lives in memory only.
class TakeObjectManager : public Component {
public:
    // The registered loadout; a destroyed one reads as none.
    static Ref<TakeObjectManager> Instance;

    bool batsaw = false, scythe2 = false, scythe = false, katana = false, batred = false,
         batgreen = false, batpink = false;
    bool pinkclots = false, greenclots = false, orangeclots = false;
    bool jasonmask = false, clownmask = false, bullmask = false, foxmask = false, tommymask = false;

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

    void start() override;

private:
    void choose(bool TakeObjectManager::*flag);
    void trace_choice() const;
};

}  // namespace ld
