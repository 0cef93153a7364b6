#include "menu/TakeObjectManager.h"

#include <array>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

Ref<TakeObjectManager> TakeObjectManager::Instance;

namespace {
using Flag = bool TakeObjectManager::*;
constexpr std::array<Flag, 7> kWeapons{&TakeObjectManager::batsaw,  &TakeObjectManager::scythe2,
                                       &TakeObjectManager::scythe,  &TakeObjectManager::katana,
                                       &TakeObjectManager::batred,  &TakeObjectManager::batgreen,
                                       &TakeObjectManager::batpink};
constexpr std::array<Flag, 3> kClothes{&TakeObjectManager::pinkclots, &TakeObjectManager::greenclots,
                                       &TakeObjectManager::orangeclots};
constexpr std::array<Flag, 5> kMasks{&TakeObjectManager::jasonmask, &TakeObjectManager::clownmask,
                                     &TakeObjectManager::bullmask, &TakeObjectManager::foxmask,
                                     &TakeObjectManager::tommymask};

template <size_t N>
bool in(const std::array<Flag, N>& group, Flag f) {
    for (Flag g : group)
        if (g == f) return true;
    return false;
}

// The field name of the group's chosen option, or "" for the usual one.
template <size_t N>
std::string chosen(const TakeObjectManager& m, const std::array<Flag, N>& group) {
    const TypeInfo* type = m.type_info();
    for (Flag g : group) {
        if (!(m.*g) || !type) continue;
        for (const FieldInfo& f : type->fields)
            if (f.address && f.address(const_cast<TakeObjectManager*>(&m)) == &(m.*g)) return f.key;
    }
    return {};
}
}  // namespace

LD_COMPONENT(TakeObjectManager, c) {
    c.help("The hunter's costume chosen in the menu (kept across scene loads)");
    c.field("batsaw", &TakeObjectManager::batsaw, "Weapon: the bat with a saw blade");
    c.field("scythe2", &TakeObjectManager::scythe2, "Weapon: the war scythe");
    c.field("scythe", &TakeObjectManager::scythe, "Weapon: the scythe");
    c.field("katana", &TakeObjectManager::katana, "Weapon: the katana");
    c.field("batred", &TakeObjectManager::batred, "Weapon: the red bat");
    c.field("batgreen", &TakeObjectManager::batgreen, "Weapon: the green bat");
    c.field("batpink", &TakeObjectManager::batpink, "Weapon: the pink bat");
    c.field("pinkclots", &TakeObjectManager::pinkclots, "Clothes: the pink apron");
    c.field("greenclots", &TakeObjectManager::greenclots, "Clothes: the green hooded jacket");
    c.field("orangeclots", &TakeObjectManager::orangeclots, "Clothes: the orange overalls");
    c.field("jasonmask", &TakeObjectManager::jasonmask, "Mask: the pale mask");
    c.field("clownmask", &TakeObjectManager::clownmask, "Mask: the clown");
    c.field("bullmask", &TakeObjectManager::bullmask, "Mask: the bull");
    c.field("foxmask", &TakeObjectManager::foxmask, "Mask: the fox");
    c.field("tommymask", &TakeObjectManager::tommymask, "Mask: the sack hood");
    c.method("TakeBatSaw", &TakeObjectManager::TakeBatSaw);
    c.method("TakeScythe2", &TakeObjectManager::TakeScythe2);
    c.method("TakeScythe", &TakeObjectManager::TakeScythe);
    c.method("TakeKatana", &TakeObjectManager::TakeKatana);
    c.method("TakeBatRed", &TakeObjectManager::TakeBatRed);
    c.method("TakeBatGreen", &TakeObjectManager::TakeBatGreen);
    c.method("TakeBatPink", &TakeObjectManager::TakeBatPink);
    c.method("TakePinkClots", &TakeObjectManager::TakePinkClots);
    c.method("TakeGreenClots", &TakeObjectManager::TakeGreenClots);
    c.method("TakeOrangeClots", &TakeObjectManager::TakeOrangeClots);
    c.method("TakeJasonMask", &TakeObjectManager::TakeJasonMask);
    c.method("TakeClownMask", &TakeObjectManager::TakeClownMask);
    c.method("TakeBullMask", &TakeObjectManager::TakeBullMask);
    c.method("TakeFoxMask", &TakeObjectManager::TakeFoxMask);
    c.method("TakeTommyMask", &TakeObjectManager::TakeTommyMask);
    c.method("UsualClotsBTN", &TakeObjectManager::UsualClotsBTN);
}

void TakeObjectManager::start() {
    if (Instance) return;
    Instance = Ref<TakeObjectManager>(this);
    world().keep_across_scene_loads(object());
}

void TakeObjectManager::choose(Flag flag) {
    auto set = [&](const auto& group) {
        if (!in(group, flag)) return;
        for (Flag g : group) this->*g = g == flag;
    };
    set(kWeapons);
    set(kClothes);
    set(kMasks);
    trace_choice();
}

void TakeObjectManager::trace_choice() const {
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("loadout", {{"weapon", chosen(*this, kWeapons)},
                               {"clothes", chosen(*this, kClothes)},
                               {"mask", chosen(*this, kMasks)}});
}

void TakeObjectManager::TakeBatSaw() { choose(&TakeObjectManager::batsaw); }
void TakeObjectManager::TakeScythe2() { choose(&TakeObjectManager::scythe2); }
void TakeObjectManager::TakeScythe() { choose(&TakeObjectManager::scythe); }
void TakeObjectManager::TakeKatana() { choose(&TakeObjectManager::katana); }
void TakeObjectManager::TakeBatRed() { choose(&TakeObjectManager::batred); }
void TakeObjectManager::TakeBatGreen() { choose(&TakeObjectManager::batgreen); }
void TakeObjectManager::TakeBatPink() { choose(&TakeObjectManager::batpink); }
void TakeObjectManager::TakePinkClots() { choose(&TakeObjectManager::pinkclots); }
void TakeObjectManager::TakeGreenClots() { choose(&TakeObjectManager::greenclots); }
void TakeObjectManager::TakeOrangeClots() { choose(&TakeObjectManager::orangeclots); }
void TakeObjectManager::TakeJasonMask() { choose(&TakeObjectManager::jasonmask); }
void TakeObjectManager::TakeClownMask() { choose(&TakeObjectManager::clownmask); }
void TakeObjectManager::TakeBullMask() { choose(&TakeObjectManager::bullmask); }
void TakeObjectManager::TakeFoxMask() { choose(&TakeObjectManager::foxmask); }
void TakeObjectManager::TakeTommyMask() { choose(&TakeObjectManager::tommymask); }

void TakeObjectManager::UsualClotsBTN() {
    for (Flag g : kWeapons) this->*g = false;
    for (Flag g : kClothes) this->*g = false;
    for (Flag g : kMasks) this->*g = false;
    trace_choice();
}

}  // namespace ld
