/*
 * Dresses the hunter by matching the loadout's flags with the scene objects held in this
 * component's fields. Dress() goes through weapon, clothes and mask in turn, shows at most one
 * chosen piece of each and falls back to the usual bat and clothes where no flag is set. start()
 * dresses once; with followLoadout set, update() compares the loadout's choice() with the value
 * kept in dressed_ and dresses again when they differ.
 */
#include "threats/MorvekClostManager.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "menu/TakeObjectManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

LD_COMPONENT(MorvekClostManager, c) {
    c.help("Dresses the hunter at start in the weapon, clothes and mask chosen in the menu");
    c.field("batsaw", &MorvekClostManager::batsaw, "Weapon: the bat with a saw blade");
    c.field("scythe2", &MorvekClostManager::scythe2, "Weapon: the war scythe");
    c.field("scythe", &MorvekClostManager::scythe, "Weapon: the scythe");
    c.field("katana", &MorvekClostManager::katana, "Weapon: the katana");
    c.field("batred", &MorvekClostManager::batred, "Weapon: the red bat");
    c.field("batgreen", &MorvekClostManager::batgreen, "Weapon: the green bat");
    c.field("batpink", &MorvekClostManager::batpink, "Weapon: the pink bat");
    c.field("pinkclots", &MorvekClostManager::pinkclots, "Clothes: the pink apron");
    c.field("greenclots", &MorvekClostManager::greenclots, "Clothes: the green hooded jacket");
    c.field("orangeclots", &MorvekClostManager::orangeclots, "Clothes: the orange overalls");
    c.field("jasonmask", &MorvekClostManager::jasonmask, "Mask: the pale mask");
    c.field("clownmask", &MorvekClostManager::clownmask, "Mask: the clown");
    c.field("bullmask", &MorvekClostManager::bullmask, "Mask: the bull");
    c.field("foxmask", &MorvekClostManager::foxmask, "Mask: the fox");
    c.field("tommymask", &MorvekClostManager::tommymask, "Mask: the sack hood");
    c.field("usualClots", &MorvekClostManager::usualClots, "The clothes worn when none were chosen");
    c.field("usualBat", &MorvekClostManager::usualBat, "The bat carried when no weapon was chosen");
    c.field("followLoadout", &MorvekClostManager::followLoadout,
            "Dress again whenever the loadout changes, as the menu's hunter does");
    c.method("Dress", &MorvekClostManager::Dress);
}

namespace {

using Option = std::pair<Ref<Object> MorvekClostManager::*, bool TakeObjectManager::*>;

// Shows the first chosen option of a group and hides the others; returns what was shown.
Object* dress(MorvekClostManager& m, const TakeObjectManager* loadout, std::initializer_list<Option> group) {
    bool chosen = false;
    Object* shown = nullptr;
    for (const Option& o : group) {
        Object* piece = (m.*o.first).get();
        // The order of the group decides between several flags: with batsaw and katana both set,
        // batsaw is shown and katana hidden. Without a loadout nothing is picked and the whole
        // group is hidden.
        const bool pick = !chosen && loadout && loadout->*o.second;
        if (pick) {
            // Set even if the piece itself is missing, so a later option does not step in for it;
            // the group then shows nothing.
            chosen = true;
            shown = piece;
        }
        if (piece && piece->active_self() != pick) piece->set_active(pick);
    }
    return shown;
}

void show(const Ref<Object>& o, bool shown) {
    if (Object* p = o.get(); p && p->active_self() != shown) p->set_active(shown);
}

}  // namespace

void MorvekClostManager::start() {
    // No warning when following the loadout, since update() dresses the hunter once a loadout with
    // a choice appears.
    if (!TakeObjectManager::Instance && !followLoadout)
        log_warn_once("clost-no-loadout", object().path(),
                      ": no TakeObjectManager is registered; the hunter wears the usual outfit");
    Dress();
}

void MorvekClostManager::update() {
    if (!followLoadout) return;
    const TakeObjectManager* loadout = TakeObjectManager::Instance.get();
    // A missing loadout counts as 0, the same as in Dress(), so its absence does not cause
    // dressing in each frame. A change of flags that left choice() the same would go unnoticed.
    if ((loadout ? loadout->choice() : 0u) != dressed_) Dress();
}

void MorvekClostManager::Dress() {
    const TakeObjectManager* loadout = TakeObjectManager::Instance.get();
    dressed_ = loadout ? loadout->choice() : 0u;
    using M = MorvekClostManager;
    using T = TakeObjectManager;
    // Looks at the flags and not at the pieces, so a chosen weapon whose object is missing still
    // puts the usual bat away.
    const auto any = [&](std::initializer_list<bool T::*> flags) {
        for (auto f : flags)
            if (loadout && loadout->*f) return true;
        return false;
    };
    // The test order of the weapons is not their declaration order: scythe comes before scythe2.
    Object* weapon = dress(*this, loadout,
                           {{&M::batsaw, &T::batsaw}, {&M::scythe, &T::scythe}, {&M::scythe2, &T::scythe2},
                            {&M::katana, &T::katana}, {&M::batred, &T::batred}, {&M::batgreen, &T::batgreen},
                            {&M::batpink, &T::batpink}});
    // This list has to name the same flags as the group above; a weapon missing here would be
    // shown together with the usual bat.
    show(usualBat, !any({&T::batsaw, &T::scythe, &T::scythe2, &T::katana, &T::batred, &T::batgreen, &T::batpink}));
    Object* clothes = dress(*this, loadout,
                            {{&M::pinkclots, &T::pinkclots}, {&M::greenclots, &T::greenclots},
                             {&M::orangeclots, &T::orangeclots}});
    show(usualClots, !any({&T::pinkclots, &T::greenclots, &T::orangeclots}));
    // Masks have no usual piece: with no flag set all five are hidden and the trace below gives an
    // empty name.
    Object* mask = dress(*this, loadout,
                         {{&M::jasonmask, &T::jasonmask}, {&M::clownmask, &T::clownmask},
                          {&M::bullmask, &T::bullmask}, {&M::foxmask, &T::foxmask},
                          {&M::tommymask, &T::tommymask}});
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("costume", {{"weapon", weapon ? weapon->name() : usualBat ? usualBat->name() : std::string()},
                               {"clothes", clothes ? clothes->name() : usualClots ? usualClots->name() : std::string()},
                               {"mask", mask ? mask->name() : std::string()}});
}

}  // namespace ld
