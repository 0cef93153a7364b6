/*
 * Keeps the costume chosen in the menu as fifteen flags and keeps the menu's buttons in step with
 * them. One table ties each flag to its button, group and name, and the operations, the trace and
 * choice() all loop over it. The operations act on the object that target() returns, so a second
 * copy changes the registered one and not itself. A copy that starts later passes its buttons on
 * through adopt_buttons.
 */
#include "menu/TakeObjectManager.h"

#include <array>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"

namespace ld {

Ref<TakeObjectManager> TakeObjectManager::Instance;

namespace {

using M = TakeObjectManager;
// The values index kGroupNames, so both lists must keep the same order.
enum Group { kWeapon, kClothes, kMask };
constexpr const char* kGroupNames[] = {"weapon", "clothes", "mask"};

// Pointers to members name a field of the class and not of one object, so the same row works on
// Instance, on this copy or on a copy being adopted.
struct Option {
    bool M::*flag;
    Ref<Button> M::*button;
    Group group;
    const char* name;
};

// In declaration order of the flags, which is also the order of choice()'s bits.
constexpr std::array<Option, 15> kOptions{{
    {&M::batsaw, &M::takeBatSaw, kWeapon, "batsaw"},
    {&M::scythe2, &M::takeScythe2, kWeapon, "scythe2"},
    {&M::scythe, &M::takeScythe, kWeapon, "scythe"},
    {&M::katana, &M::takeKatana, kWeapon, "katana"},
    {&M::batred, &M::takeBatRed, kWeapon, "batred"},
    {&M::batgreen, &M::takeBatGreen, kWeapon, "batgreen"},
    {&M::batpink, &M::takeBatPink, kWeapon, "batpink"},
    {&M::pinkclots, &M::takePinkClots, kClothes, "pinkclots"},
    {&M::greenclots, &M::takeGreenClots, kClothes, "greenclots"},
    {&M::orangeclots, &M::takeOrangeClots, kClothes, "orangeclots"},
    {&M::jasonmask, &M::takeJasonMask, kMask, "jasonmask"},
    {&M::clownmask, &M::takeClownMask, kMask, "clownmask"},
    {&M::bullmask, &M::takeBullMask, kMask, "bullmask"},
    {&M::foxmask, &M::takeFoxMask, kMask, "foxmask"},
    {&M::tommymask, &M::takeTommyMask, kMask, "tommymask"},
}};

// A linear search over fifteen rows; a flag that has no row gives null, and choose() then changes
// nothing.
const Option* option_of(bool M::*flag) {
    for (const Option& o : kOptions)
        if (o.flag == flag) return &o;
    return nullptr;
}

// Skips an unset button and one already in the wanted state, so set_interactable is called only
// for a real change.
void set_pressable(const Ref<Button>& button, bool on) {
    if (Button* b = button.get(); b && b->interactable != on) b->set_interactable(on);
}

// The group's chosen option, or "" for none.
std::string chosen(const M& m, Group g) {
    // The first set flag in table order wins. choose() leaves one flag per group, but the flags
    // are also registered fields: with batsaw and katana both set, this gives "batsaw".
    for (const Option& o : kOptions)
        if (o.group == g && m.*o.flag) return o.name;
    return {};
}

}  // namespace

LD_COMPONENT(TakeObjectManager, c) {
    c.help("The hunter's costume chosen in the menu (kept across scene loads)");
    c.field("batsaw", &M::batsaw, "Weapon: the bat with a saw blade");
    c.field("scythe2", &M::scythe2, "Weapon: the war scythe");
    c.field("scythe", &M::scythe, "Weapon: the scythe");
    c.field("katana", &M::katana, "Weapon: the katana");
    c.field("batred", &M::batred, "Weapon: the red bat");
    c.field("batgreen", &M::batgreen, "Weapon: the green bat");
    c.field("batpink", &M::batpink, "Weapon: the pink bat");
    c.field("pinkclots", &M::pinkclots, "Clothes: the pink apron");
    c.field("greenclots", &M::greenclots, "Clothes: the green hooded jacket");
    c.field("orangeclots", &M::orangeclots, "Clothes: the orange overalls");
    c.field("jasonmask", &M::jasonmask, "Mask: the pale mask");
    c.field("clownmask", &M::clownmask, "Mask: the clown");
    c.field("bullmask", &M::bullmask, "Mask: the bull");
    c.field("foxmask", &M::foxmask, "Mask: the fox");
    c.field("tommymask", &M::tommymask, "Mask: the sack hood");
    c.field("takeBatSaw", &M::takeBatSaw, "The saw bat's button");
    c.field("takeScythe", &M::takeScythe, "The scythe's button");
    c.field("takeScythe2", &M::takeScythe2, "The war scythe's button");
    c.field("takeKatana", &M::takeKatana, "The katana's button");
    c.field("takeBatRed", &M::takeBatRed, "The red bat's button");
    c.field("takeBatGreen", &M::takeBatGreen, "The green bat's button");
    c.field("takeBatPink", &M::takeBatPink, "The pink bat's button");
    c.field("takePinkClots", &M::takePinkClots, "The pink apron's button");
    c.field("takeOrangeClots", &M::takeOrangeClots, "The orange overalls' button");
    c.field("takeGreenClots", &M::takeGreenClots, "The green jacket's button");
    c.field("takeJasonMask", &M::takeJasonMask, "The pale mask's button");
    c.field("takeClownMask", &M::takeClownMask, "The clown mask's button");
    c.field("takeBullMask", &M::takeBullMask, "The bull mask's button");
    c.field("takeFoxMask", &M::takeFoxMask, "The fox mask's button");
    c.field("takeTommyMask", &M::takeTommyMask, "The sack hood's button");
    c.field("usualClotsBTN", &M::usualClotsBTN, "The usual outfit's button");
    c.field("allTakeButtons", &M::allTakeButtons, "The fifteen option buttons, made pressable by the usual outfit");
    c.method("TakeBatSaw", &M::TakeBatSaw);
    c.method("TakeScythe2", &M::TakeScythe2);
    c.method("TakeScythe", &M::TakeScythe);
    c.method("TakeKatana", &M::TakeKatana);
    c.method("TakeBatRed", &M::TakeBatRed);
    c.method("TakeBatGreen", &M::TakeBatGreen);
    c.method("TakeBatPink", &M::TakeBatPink);
    c.method("TakePinkClots", &M::TakePinkClots);
    c.method("TakeGreenClots", &M::TakeGreenClots);
    c.method("TakeOrangeClots", &M::TakeOrangeClots);
    c.method("TakeJasonMask", &M::TakeJasonMask);
    c.method("TakeClownMask", &M::TakeClownMask);
    c.method("TakeBullMask", &M::TakeBullMask);
    c.method("TakeFoxMask", &M::TakeFoxMask);
    c.method("TakeTommyMask", &M::TakeTommyMask);
    c.method("UsualClotsBTN", &M::UsualClotsBTN);
}

void TakeObjectManager::start() {
    // True for the first one to start, and again once the registered one has been destroyed, since
    // its reference then reads as none.
    if (!Instance) {
        Instance = Ref<TakeObjectManager>(this);
        world().keep_across_scene_loads(object());
        show_choice();
        return;
    }
    // The registered object has nothing to adopt from itself, so a repeated start of it does
    // nothing here.
    if (Instance.get() != this) Instance->adopt_buttons(*this);
}

TakeObjectManager& TakeObjectManager::target() {
    TakeObjectManager* registered = Instance.get();
    return registered ? *registered : *this;
}

// Runs on Instance, with the newly started component as the copy. Only button references move
// across; the copy's flags are ignored, so the choice made earlier stands.
void TakeObjectManager::adopt_buttons(const TakeObjectManager& copy) {
    // A copy without buttons (a game scene's stand-in for the menu) leaves the menu's alone.
    bool any = copy.usualClotsBTN || !copy.allTakeButtons.empty();
    // A single button set in the copy is enough to count as a menu.
    for (const Option& o : kOptions) any |= static_cast<bool>(copy.*o.button);
    if (!any) return;
    // Every reference is replaced, including by an empty one, so that none is left pointing at the
    // buttons of the earlier menu.
    for (const Option& o : kOptions) this->*o.button = copy.*o.button;
    usualClotsBTN = copy.usualClotsBTN;
    allTakeButtons = copy.allTakeButtons;
    show_choice();
}

uint16_t TakeObjectManager::choice() const {
    uint16_t bits = 0;
    // Bit i is row i of kOptions: scythe2 (row 1) with pinkclots (row 7) gives 2 + 128 = 130, and
    // 0 is the usual outfit. Moving a row changes the meaning of the bits.
    for (size_t i = 0; i < kOptions.size(); ++i)
        if (this->*kOptions[i].flag) bits = static_cast<uint16_t>(bits | (1u << i));
    return bits;
}

void TakeObjectManager::show_choice() {
    for (const Option& o : kOptions) set_pressable(this->*o.button, !(this->*o.flag));
    set_pressable(usualClotsBTN, choice() != 0);
}

// Sets the one flag and clears the others of its group in a single pass, leaving the other groups
// alone. Taking the katana while the saw bat is chosen clears batsaw and makes its button
// pressable, then sets katana and makes its button not pressable; clothes and mask stay as they
// were.
void TakeObjectManager::choose(Flag flag) {
    TakeObjectManager& t = target();
    const Option* chosen_option = option_of(flag);
    if (!chosen_option) return;
    for (const Option& o : kOptions) {
        if (o.group != chosen_option->group) continue;
        t.*o.flag = o.flag == flag;
        set_pressable(t.*o.button, o.flag != flag);
    }
    // Something is chosen from here on, so there is an outfit to go back from.
    set_pressable(t.usualClotsBTN, true);
    t.trace_choice(kGroupNames[chosen_option->group], chosen_option->name);
}

void TakeObjectManager::UsualClotsBTN() {
    TakeObjectManager& t = target();
    for (const Option& o : kOptions) t.*o.flag = false;
    // This list, not the table, brings the buttons back, so it has to hold every option button:
    // one left out would stay not pressable although its flag is now clear.
    for (const Ref<Button>& b : t.allTakeButtons) set_pressable(b, true);
    set_pressable(t.usualClotsBTN, false);
    t.trace_choice("all", "");
}

// The group and flag describe the operation, while the last three fields are read from the flags
// and describe the whole costume. The callers therefore change the flags first.
void TakeObjectManager::trace_choice(const char* group, const char* flag) const {
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("loadout", {{"group", group},
                               {"flag", flag},
                               {"weapon", chosen(*this, kWeapon)},
                               {"clothes", chosen(*this, kClothes)},
                               {"mask", chosen(*this, kMask)}});
}

// Each operation takes no argument, so that it can be registered by name above; it only picks the
// flag that choose() works on.
void TakeObjectManager::TakeBatSaw() { choose(&M::batsaw); }
void TakeObjectManager::TakeScythe2() { choose(&M::scythe2); }
void TakeObjectManager::TakeScythe() { choose(&M::scythe); }
void TakeObjectManager::TakeKatana() { choose(&M::katana); }
void TakeObjectManager::TakeBatRed() { choose(&M::batred); }
void TakeObjectManager::TakeBatGreen() { choose(&M::batgreen); }
void TakeObjectManager::TakeBatPink() { choose(&M::batpink); }
void TakeObjectManager::TakePinkClots() { choose(&M::pinkclots); }
void TakeObjectManager::TakeGreenClots() { choose(&M::greenclots); }
void TakeObjectManager::TakeOrangeClots() { choose(&M::orangeclots); }
void TakeObjectManager::TakeJasonMask() { choose(&M::jasonmask); }
void TakeObjectManager::TakeClownMask() { choose(&M::clownmask); }
void TakeObjectManager::TakeBullMask() { choose(&M::bullmask); }
void TakeObjectManager::TakeFoxMask() { choose(&M::foxmask); }
void TakeObjectManager::TakeTommyMask() { choose(&M::tommymask); }

}  // namespace ld
