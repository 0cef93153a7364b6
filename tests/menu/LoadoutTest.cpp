#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Menu.h"
#include "app/ScriptRunner.h"
#include "flow/SceneLoader.h"
#include "menu/TakeObjectManager.h"
#include "platform/core/Registry.h"
#include "platform/io/SceneManager.h"
#include "platform/ui/Button.h"

namespace ld::test {
namespace {

constexpr const char* kPanel = "Menu/Canvas/Front/LoadoutPanel/";
const char* const kOptions[] = {"BatSaw",     "Scythe2",      "Scythe",    "Katana",    "BatRed",
                                "BatGreen",   "BatPink",      "PinkClots", "GreenClots", "OrangeClots",
                                "JasonMask",  "ClownMask",    "BullMask",  "FoxMask",   "TommyMask"};
const char* const kFlags[] = {"batsaw",     "scythe2",   "scythe",    "katana",  "batred",
                              "batgreen",   "batpink",   "pinkclots", "greenclots", "orangeclots",
                              "jasonmask",  "clownmask", "bullmask",  "foxmask", "tommymask"};

// The flags set on the registered loadout.
std::set<std::string> chosen() {
    std::set<std::string> out;
    TakeObjectManager* m = TakeObjectManager::Instance.get();
    if (!m) return out;
    for (const char* f : kFlags)
        if (*static_cast<bool*>(m->type_info()->find_field(f)->address(m))) out.insert(f);
    return out;
}

// The menu's buttons that are not pressable, by option name ("Usual" for the usual outfit).
std::set<std::string> not_pressable(Menu& m) {
    std::set<std::string> out;
    for (const char* o : kOptions)
        if (!m.h.get<Button>(std::string(kPanel) + o)->interactable) out.insert(o);
    if (!m.h.get<Button>(std::string(kPanel) + "Usual")->interactable) out.insert("Usual");
    return out;
}

// The costume pieces a hunter shows, of every piece it has.
std::set<std::string> worn(Harness& h, std::string_view hunter) {
    static const char* const kPieces[] = {"batsaw",    "scythe2",    "scythe",     "katana",    "batred",
                                          "batgreen",  "batpink",    "usualBat",   "pinkclots", "greenclots",
                                          "orangeclots", "usualClots", "jasonmask", "clownmask", "bullmask",
                                          "foxmask",   "tommymask"};
    std::set<std::string> out;
    Object* root = h.find(hunter);
    if (!root) return out;
    for (const auto& o : h.world().objects())
        for (const char* p : kPieces)
            if (o->name() == p && o->is_descendant_of(*root) && o->active_self()) out.insert(p);
    return out;
}

using Names = std::set<std::string>;

// Each choice by touch: its own flag and no other of its group, its button not pressable and the
// group's others pressable again, the usual outfit pressable; the usual outfit clears every group.
TEST(Loadout, EachChoiceSetsItsGroupAndItsButtons) {
    Menu m;
    EXPECT_EQ(chosen(), Names{});
    EXPECT_EQ(not_pressable(m), Names{"Usual"}) << "the usual outfit is worn at first";
    const struct {
        const char* tap;
        Names flags, stuck;
    } steps[] = {
        {"BatSaw", {"batsaw"}, {"BatSaw"}},
        {"Katana", {"katana"}, {"Katana"}},
        {"PinkClots", {"katana", "pinkclots"}, {"Katana", "PinkClots"}},
        {"JasonMask", {"katana", "pinkclots", "jasonmask"}, {"Katana", "PinkClots", "JasonMask"}},
        {"FoxMask", {"katana", "pinkclots", "foxmask"}, {"Katana", "PinkClots", "FoxMask"}},
        {"FoxMask", {"katana", "pinkclots", "foxmask"}, {"Katana", "PinkClots", "FoxMask"}},  // not pressable now
        {"OrangeClots", {"katana", "orangeclots", "foxmask"}, {"Katana", "OrangeClots", "FoxMask"}},
        {"Usual", {}, {"Usual"}},
        {"Scythe2", {"scythe2"}, {"Scythe2"}},
    };
    for (const auto& s : steps) {
        m.tap(std::string(kPanel) + s.tap, 0.15);
        EXPECT_EQ(chosen(), s.flags) << "after " << s.tap;
        EXPECT_EQ(not_pressable(m), s.stuck) << "after " << s.tap;
    }
    // The same choice made twice in a row, as an operation, leaves everything as it was.
    TakeObjectManager* loadout = TakeObjectManager::Instance.get();
    loadout->TakeTommyMask();
    const Names flags = chosen(), stuck = not_pressable(m);
    loadout->TakeTommyMask();
    EXPECT_EQ(chosen(), flags);
    EXPECT_EQ(not_pressable(m), stuck);
    std::vector<std::string> traced;
    for (const TraceEvent* e : m.h.events("loadout")) traced.push_back(e->str("group") + ":" + e->str("flag"));
    EXPECT_EQ(traced, (std::vector<std::string>{"weapon:batsaw", "weapon:katana", "clothes:pinkclots",
                                                "mask:jasonmask", "mask:foxmask", "clothes:orangeclots", "all:",
                                                "weapon:scythe2", "mask:tommymask", "mask:tommymask"}));
}

// The hunter behind the menu is dressed again the moment a choice is made.
TEST(Loadout, TheMenusHunterWearsTheChoiceAtOnce) {
    Menu m;
    EXPECT_EQ(worn(m.h, "Menu/Hunter"), (Names{"usualBat", "usualClots"}));
    m.h.tap(std::string(kPanel) + "BatGreen");
    m.h.tap(std::string(kPanel) + "GreenClots");
    m.h.step(2, Menu::kDt);
    m.h.tap(std::string(kPanel) + "BullMask");
    m.h.step(2, Menu::kDt);
    EXPECT_EQ(worn(m.h, "Menu/Hunter"), (Names{"batgreen", "greenclots", "bullmask"}));
}

// Back at the menu after a game, the menu's fresh copy of the loadout does not register; its
// buttons show the choice still held and change it; the hunter in the next game wears it.
TEST(Loadout, AMenuLoadedAgainShowsAndChangesTheChoiceTheHunterWears) {
    Menu m;
    TakeObjectManager* first = TakeObjectManager::Instance.get();
    ASSERT_NE(first, nullptr);
    m.tap(std::string(kPanel) + "Katana", 0.15);
    m.tap(std::string(kPanel) + "TommyMask", 0.15);
    m.h.world().scenes().load("EndScene");
    m.h.step(2, Menu::kDt);
    m.h.world().scenes().load("Menu");
    m.h.step(2, Menu::kDt);
    ASSERT_EQ(m.h.world().scenes().active_name(), "Menu");
    EXPECT_EQ(TakeObjectManager::Instance.get(), first) << "the first copy stays registered";
    EXPECT_EQ(not_pressable(m), (Names{"Katana", "TommyMask"})) << "the buttons show the choice held";
    EXPECT_EQ(worn(m.h, "Menu/Hunter"), (Names{"katana", "usualClots", "tommymask"}));

    m.tap(std::string(kPanel) + "BatRed", 0.15);
    m.tap(std::string(kPanel) + "PinkClots", 0.15);
    EXPECT_EQ(chosen(), (Names{"batred", "pinkclots", "tommymask"}));
    EXPECT_EQ(not_pressable(m), (Names{"BatRed", "PinkClots", "TommyMask"}));
    EXPECT_EQ(worn(m.h, "Menu/Hunter"), (Names{"batred", "pinkclots", "tommymask"}));

    // Play, into the hunter's floor: its hunter wears the choice.
    const auto hunter_floor = m.h.world().scenes().index_of("hunter");
    ASSERT_TRUE(hunter_floor);
    m.h.get<SceneLoader>("Menu")->scene = *hunter_floor;
    m.tap("Menu/Canvas/Front/Side/Play", 3.5);
    ASSERT_EQ(m.h.world().scenes().active_name(), "hunter");
    EXPECT_EQ(worn(m.h, "Hunter"), (Names{"batred", "pinkclots", "tommymask"}));
    EXPECT_EQ(TakeObjectManager::Instance.get(), first);
}

// A game scene started on its own, with no menu before it, dresses its hunter in the usual outfit;
// a new run of the application starts with nothing chosen.
TEST(Loadout, WithoutTheMenuTheHunterWearsTheUsualOutfit) {
    {
        Menu m;
        m.tap(std::string(kPanel) + "Scythe", 0.15);
        EXPECT_EQ(chosen(), Names{"scythe"});
    }
    Harness h;
    ASSERT_TRUE(h.load_scene("hunter"));
    h.step(2, Menu::kDt);
    EXPECT_EQ(chosen(), Names{}) << "a new run chooses nothing";
    EXPECT_EQ(worn(h, "Hunter"), (Names{"usualBat", "usualClots"}));
}

// Everything the menu offers by touch is at hand on a keyboard too: the keys shown on the buttons.
TEST(Loadout, TheMenuIsPlayedByKeyboardToo) {
    Menu m;
    auto press = [&](const char* key) {
        m.h.key(key, true);
        m.h.step(1, Menu::kDt);
        m.h.key(key, false);
        m.h.run_for(0.5, Menu::kDt);
    };
    press("4");
    press("9");
    press("T");
    EXPECT_EQ(chosen(), (Names{"katana", "greenclots", "tommymask"}));
    press("U");
    EXPECT_EQ(chosen(), Names{});
    press("S");
    EXPECT_TRUE(m.shown("Menu/Canvas/Store"));
    press("K");
    EXPECT_TRUE(m.shown("KeyPanel"));
    press("Return");
    press("T");
    EXPECT_EQ(m.store().get_int("key"), 4) << "today's key and the timed one";
    press("Escape");
    EXPECT_FALSE(m.shown("KeyPanel"));
    press("Escape");
    EXPECT_TRUE(m.shown("Menu/Canvas/Front"));
    press("C");
    EXPECT_TRUE(m.shown("Cards"));
    press("Escape");
    EXPECT_FALSE(m.shown("Cards"));
    press("Return");
    EXPECT_EQ(m.text("Menu/Canvas/Front/Loading"), "Loading...");
}

// On Play the hunter turns his head from the door to the camera, with the start cue's sounds.
TEST(Loadout, OnPlayTheHunterTurnsHisHeadToTheCamera) {
    Menu m;
    Object* head = m.h.find("Menu/Hunter/Pelvis/Torso/Head");
    ASSERT_NE(head, nullptr);
    auto yaw = [&] { return glm::degrees(glm::yaw(head->local_rotation())); };
    EXPECT_LT(yaw(), -20.0f) << "looking aside at first";
    m.tap("Menu/Canvas/Front/Side/Play", 0.4);
    EXPECT_LT(yaw(), -20.0f) << "not before the start trigger";
    m.h.run_for(1.0, Menu::kDt);
    EXPECT_NEAR(yaw(), 0.0f, 2.0f) << "facing the camera";
}

}  // namespace
}  // namespace ld::test
