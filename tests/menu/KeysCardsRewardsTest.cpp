#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Menu.h"
#include "menu/CollectionsPanel.h"
#include "menu/IntegrationDailyRewards.h"
#include "menu/IntegrationTimedRewards.h"
#include "menu/KeyController.h"
#include "menu/StorePanel.h"
#include "platform/anim/Animator.h"
#include "platform/services/DailyRewards.h"
#include "platform/services/RewardDayCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace ld::test {
namespace {

constexpr const char* kFrontKeys = "Menu/Canvas/Front/Keys/Count";
constexpr const char* kStoreKeys = "Menu/Canvas/Store/Keys/Count";

// The first start gives two keys, replacing whatever was stored, while "gameStart" is below 5.
TEST(KeyController, TheFirstStartGivesTwoKeysOnce) {
    const struct {
        bool has_marker;
        int32_t game_start, keys_before, keys_after;
    } cases[] = {
        {false, 0, 0, 2},  // a fresh installation
        {true, 4, 9, 2},   // the marker below 5 still counts as a first start
        {true, 5, 9, 9},
        {true, 10, 0, 0},
        {true, -3, 7, 2},
    };
    for (const auto& c : cases) {
        Menu m([&](Store& s) {
            if (c.has_marker) s.set_int("gameStart", c.game_start);
            s.set_int("key", c.keys_before);
        });
        const std::string what = "gameStart " + std::to_string(c.game_start);
        EXPECT_EQ(m.store().get_int("key"), c.keys_after) << what;
        EXPECT_GE(m.store().get_int("gameStart"), 5) << what;
        EXPECT_EQ(m.text(kFrontKeys), std::to_string(c.keys_after)) << what;
        EXPECT_EQ(m.text(kStoreKeys), std::to_string(c.keys_after)) << what;
        EXPECT_EQ(KeyController::keyCount, c.keys_after) << what;
    }
}

// Both texts follow the store in the next frame, however it changed.
TEST(KeyController, TheCountFollowsTheStoreWithinAFrame) {
    Menu m;
    m.store().set_int("key", 41);
    m.h.step(1, Menu::kDt);
    EXPECT_EQ(m.text(kFrontKeys), "41");
    EXPECT_EQ(m.text(kStoreKeys), "41");
}

// A card above 5 is collected; the colours are only refreshed while the panel is shown, and they
// are right in the first frame after it opens.
TEST(CollectionsPanel, ColoursCollectedCardsWhileShown) {
    Menu m([](Store& s) {
        s.set_int("card2", 5);
        s.set_int("card3", 6);
        s.set_int("card10", 10);
    });
    auto* panel = m.h.get<CollectionsPanel>("Cards");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(m.shown("Cards")) << "hidden at start";
    auto colour = [&](int n) { return m.h.get<Image>("Cards/Box/Card" + std::to_string(n))->color; };
    const Color authored = colour(3);
    m.store().set_int("card4", 9);
    m.h.step(2, Menu::kDt);
    EXPECT_EQ(colour(4), authored) << "not refreshed while hidden";

    m.h.tap("Menu/Canvas/Front/Side/Cards");
    for (int i = 0; i < 5 && !m.shown("Cards"); ++i) m.h.step(1, Menu::kDt);
    ASSERT_TRUE(m.shown("Cards"));
    for (int n = 1; n <= 10; ++n) {
        const bool open = n == 3 || n == 4 || n == 10;
        EXPECT_EQ(colour(n), open ? panel->openColor : panel->closeColor) << "card " << n;
    }
    m.store().set_int("card1", 6);
    m.h.step(1, Menu::kDt);
    EXPECT_EQ(colour(1), panel->openColor);
    m.h.key("Escape", true);
    m.h.step(1, Menu::kDt);
    m.h.key("Escape", false);
    m.h.step(1, Menu::kDt);
    EXPECT_FALSE(m.shown("Cards"));
    EXPECT_TRUE(m.shown("Menu/Canvas/Front")) << "Escape closed the cards, not the menu";
}

// What each claim grants, by day and by index, including the days and indices that grant nothing.
TEST(RewardGrants, EachDayAndIndexGrantsItsPrize) {
    const struct {
        int day;
        const char* key;
        int32_t before, after;
    } days[] = {
        {1, "key", 2, 3},       {2, "card3", 0, 10}, {3, "key", 2, 5},        {4, "card9", 0, 10},
        {5, "batgreen", 0, 10}, {6, "key", 2, 7},    {7, "card10", 0, 10},    {8, "clownmask", 0, 10},
        {9, "key", 2, 2},       {0, "key", 2, 2},    {-1, "key", 2, 2},
        {6, "key", INT32_MAX - 2, INT32_MAX},  // a full count stays full rather than wrapping
    };
    for (const auto& d : days) {
        Menu m;
        m.store().set_int(d.key, d.before);
        m.h.clear_events();
        m.h.get<IntegrationDailyRewards>("Menu/Rewards")->OnClaimPrizeDailyRewards(d.day);
        EXPECT_EQ(m.store().get_int(d.key), d.after) << "day " << d.day;
        if (d.day < 1 || d.day > 8) {
            EXPECT_TRUE(m.h.events("store").empty()) << "day " << d.day;
        }
        ASSERT_EQ(m.h.events("reward").size(), 1u);
        EXPECT_EQ(m.h.events("reward")[0]->num("day"), d.day);
    }
    for (int index : {0, 1, 2, -1}) {
        Menu m;
        m.h.get<IntegrationTimedRewards>("Menu/Rewards")->OnClaimPrizeTimedRewards(index);
        EXPECT_EQ(m.store().get_int("key"), index == 0 ? 3 : 2) << "index " << index;
    }
}

// A new player opens the store's key panel, claims today's reward and the timed one by touch, and
// sees the keys counted, the day ticked and both buttons wait.
TEST(RewardsPanel, ClaimsTodaysAndTheTimedRewardByTouch) {
    Menu m;
    EXPECT_TRUE(m.shown("Menu/Canvas/Front/Side/Store/Badge")) << "a reward is waiting";
    m.open_key_panel();
    ASSERT_TRUE(m.shown("KeyPanel"));
    EXPECT_EQ(m.text("KeyPanel/Box/DailyStatus"), "Day 1 is ready");
    auto* cell1 = m.h.get<RewardDayCell>("KeyPanel/Box/Days/Day1");
    EXPECT_EQ(cell1->state(), RewardDayCell::State::Ready);
    EXPECT_EQ(m.text("KeyPanel/Box/Days/Day2/Prize"), "Card 3");
    EXPECT_EQ(m.text("KeyPanel/Box/Days/Day5/Prize"), "\u2014") << "a day that grants nothing shows no prize";
    EXPECT_FALSE(m.shown("KeyPanel/Box/Days/Day5/Icon"));

    m.tap("KeyPanel/Box/Claim");
    EXPECT_EQ(m.store().get_int("key"), 3);
    EXPECT_EQ(m.text(kStoreKeys), "3");
    EXPECT_EQ(cell1->state(), RewardDayCell::State::Claimed);
    EXPECT_TRUE(m.shown("KeyPanel/Box/Days/Day1/Mark"));
    EXPECT_FALSE(m.h.get<Button>("KeyPanel/Box/Claim")->interactable);
    EXPECT_EQ(m.text("KeyPanel/Box/Claim/Label"), "Claimed");
    EXPECT_EQ(m.text("KeyPanel/Box/DailyStatus"), "Next reward in 13:59:59");

    EXPECT_EQ(m.text("KeyPanel/Box/Timed/Label"), "+1 key");
    m.tap("KeyPanel/Box/Timed", 1.0);
    EXPECT_EQ(m.store().get_int("key"), 4);
    EXPECT_EQ(m.text("KeyPanel/Box/Timed/Label"), "29:59");
    m.tap("KeyPanel/Box/Timed");  // not pressable while it counts down
    EXPECT_EQ(m.store().get_int("key"), 4);
    m.clock().advance(1799);
    m.h.step(1, Menu::kDt);
    EXPECT_TRUE(m.h.get<Button>("KeyPanel/Box/Timed")->interactable);
    EXPECT_EQ(m.text("KeyPanel/Box/Timed/Label"), "+1 key");

    int claims = 0, grants = 0;
    for (const TraceEvent* e : m.h.events("claim")) claims += e->flag("ok");
    for (const TraceEvent* e : m.h.events("reward")) grants += e->str("grant") == "key +1";
    EXPECT_EQ(claims, 2);
    EXPECT_EQ(grants, 2);

    // Escape closes the key panel only; Back then returns to the front.
    m.h.key("Escape", true);
    m.h.step(1, Menu::kDt);
    m.h.key("Escape", false);
    m.h.run_for(0.2, Menu::kDt);
    EXPECT_FALSE(m.shown("KeyPanel"));
    EXPECT_TRUE(m.shown("Menu/Canvas/Store"));
    m.tap("Menu/Canvas/Store/Back");
    EXPECT_FALSE(m.shown("Menu/Canvas/Store"));
    EXPECT_TRUE(m.shown("Menu/Canvas/Front"));
    EXPECT_TRUE(m.shown("Menu/Canvas/Front/Side/Store/Badge")) << "the timed key is back";
}

// The store and its key panel start hidden; the switch drives the menu's "shop" bool (false for
// the shop) and the front slides away and back.
TEST(StorePanel, OpensAndClosesWithTheShopSwitch) {
    Menu m;
    auto* anim = m.h.get<Animator>("Menu/Canvas");
    EXPECT_FALSE(m.shown("Menu/Canvas/Store"));
    EXPECT_FALSE(m.shown("KeyPanel"));
    EXPECT_TRUE(anim->get_bool("shop"));
    m.tap("Menu/Canvas/Front/Side/Store");
    EXPECT_FALSE(anim->get_bool("shop"));
    EXPECT_TRUE(m.shown("Menu/Canvas/Store"));
    EXPECT_FALSE(m.shown("Menu/Canvas/Front")) << "the front has slid away";
    m.tap("Menu/Canvas/Store/Back");
    EXPECT_TRUE(anim->get_bool("shop"));
    EXPECT_TRUE(m.shown("Menu/Canvas/Front"));
    EXPECT_NEAR(m.h.find("Menu/Canvas/Front")->local_position().x, 0.0f, 1e-3f);
    std::vector<std::string> panels;
    for (const TraceEvent* e : m.h.events("panel"))
        panels.push_back(e->str("panel") + (e->flag("shown") ? " shown" : " hidden"));
    EXPECT_EQ(panels, (std::vector<std::string>{"Menu/Canvas/Store shown", "shop shown", "KeyPanel hidden",
                                                "Menu/Canvas/Store hidden", "menu shown"}));
}

// A panel authored hidden starts only when it is first shown: that start must not hide it again,
// or the first open would show nothing.
TEST(StorePanel, APanelAuthoredHiddenOpensTheFirstTime) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Cards", "active": false, "components": [{"type": "CollectionsPanel"}]},
      {"name": "Store", "active": false, "components": [{"type": "StorePanel", "BuyKeyPanel": "/Keys"}]},
      {"name": "Keys"}]})"));
    h.step(1, Menu::kDt);
    EXPECT_TRUE(h.find("Keys")->active_self()) << "the store's start has not run yet";
    h.get<CollectionsPanel>("Cards")->OpenPanel();
    h.get<StorePanel>("Store")->Open_Store_Panel();
    h.step(2, Menu::kDt);
    EXPECT_TRUE(h.find("Cards")->active_in_scene());
    EXPECT_TRUE(h.find("Store")->active_in_scene());
    EXPECT_FALSE(h.find("Keys")->active_self()) << "its key panel still starts hidden";
}

}  // namespace
}  // namespace ld::test
