#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/World.h"
#include "platform/input/DeviceInput.h"
#include "platform/io/SceneManager.h"
#include "platform/services/LocalInterstitial.h"
#include "platform/ui/Interface.h"
#include "platform/ui/Text.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// The game's interstitial over a screen-wide button that must not get a touch or key through it.
constexpr const char* kScene = R"({"objects": [
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Under", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
      {"type": "Image"}, {"type": "Button", "key": "Escape"}]}]},
  {"name": "Interstitial", "template": "interstitial"}]})";

struct Ads {
    Harness h;
    LocalInterstitial* ad = nullptr;
    Ads() { load(); }
    void load() {
        EXPECT_TRUE(h.load_scene_text(kScene, "ads.json"));
        for (const LoadIssue& i : h.issues()) ADD_FAILURE() << i.to_string();
        h.step(1, 0.05f);
        ad = h.get<LocalInterstitial>("Interstitial");
    }
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const TraceEvent* e : h.events("ad")) {
            std::string line = e->str("event");
            if (const std::string why = e->str("reason"); !why.empty()) line.append(" ").append(why);
            out.push_back(line);
        }
        return out;
    }
    bool shown(std::string_view path) {
        const Object* o = h.find(path);
        return o && o->active_in_scene();
    }
    int presses_under() const {
        int n = 0;
        for (const TraceEvent* e : h.events("button")) n += e->str("widget") == "UI/Under" && e->str("event") == "press";
        return n;
    }
    void key(const char* name) {
        h.key(name, true);
        h.step(1, 0.05f);
        h.key(name, false);
        h.step(1, 0.05f);
    }
    // Runs `seconds` of game time, closing the interstitial whenever it offers its button.
    void play(double seconds) {
        const double end = h.world().time().time() + seconds;
        while (h.world().time().time() < end - 1e-9) {
            h.step(1, 1.0f);
            if (ad->Showing() && ad->close_offered()) ad->Close();
        }
    }
};

// Shown at once over everything, it holds game time and takes every touch and key; its close
// button comes after 2 s of real time, and closing lets the game run on.
TEST(Interstitial, HoldsTheGameAndTakesEveryTouchUntilItIsClosed) {
    Ads a;
    a.ad->RequestInterstitial();
    EXPECT_TRUE(a.shown("Interstitial/Panel"));
    const std::vector<std::string>& advice = a.ad->advice;
    EXPECT_NE(std::find(advice.begin(), advice.end(), a.h.get<Text>("Interstitial/Panel/Advice")->text), advice.end());
    const double clock = a.h.world().time().time();
    a.h.tap("UI/Under");
    a.key("Escape");
    a.h.run_for(1.85, 0.05f);
    EXPECT_FALSE(a.shown("Interstitial/Panel/Close"));
    EXPECT_EQ(a.h.world().time().time(), clock);
    a.h.run_for(0.1, 0.05f);
    EXPECT_TRUE(a.shown("Interstitial/Panel/Close"));
    EXPECT_EQ(a.presses_under(), 0) << "nothing below got a touch or a key";
    a.key("Escape");
    EXPECT_FALSE(a.shown("Interstitial/Panel"));
    EXPECT_FALSE(a.ad->Showing());
    EXPECT_EQ(a.presses_under(), 0);
    a.h.step(2, 0.05f);
    EXPECT_GT(a.h.world().time().time(), clock);
    EXPECT_EQ(a.events(), (std::vector<std::string>{"requested", "shown", "closed"}));
    a.h.tap("UI/Under");
    a.h.step(2, 0.05f);
    EXPECT_EQ(a.presses_under(), 1) << "the screen below works again";
}

// At most one per three minutes of play: a request inside that is skipped, also after the scene
// was loaded again; game time spent paused does not count.
TEST(Interstitial, AFrequencyCapOfOnePerThreeMinutesOfPlay) {
    Ads a;
    a.ad->RequestInterstitial();
    a.play(60.0);
    a.ad->RequestInterstitial();
    a.load();  // a reload keeps the spacing
    a.play(60.0);
    a.ad->RequestInterstitial();
    a.h.world().time().set_time_scale(0.0f);
    a.h.step(200, 1.0f);  // paused for over three minutes
    a.h.world().time().set_time_scale(1.0f);
    a.ad->RequestInterstitial();
    a.play(59.0);  // 179 s of play since the first
    a.ad->RequestInterstitial();
    a.play(2.0);
    a.ad->RequestInterstitial();
    a.ad->RequestInterstitial();
    EXPECT_EQ(a.events(), (std::vector<std::string>{"requested", "shown", "closed", "requested", "skipped cap",
                                                    "requested", "skipped cap", "requested", "skipped cap",
                                                    "requested", "skipped cap", "requested", "shown", "requested",
                                                    "skipped showing"}));
}

// A scene that goes while the interstitial is up does not leave game time held.
TEST(Interstitial, GoingWithItsSceneLetsGameTimeRun) {
    Ads a;
    a.ad->RequestInterstitial();
    ASSERT_TRUE(a.h.world().time().held());
    a.h.world().scenes().load_text_now(R"({"objects": []})", "empty");
    EXPECT_FALSE(a.h.world().time().held());
    const double clock = a.h.world().time().time();
    a.h.step(2, 0.05f);
    EXPECT_GT(a.h.world().time().time(), clock);
}

}  // namespace
}  // namespace ld::test
