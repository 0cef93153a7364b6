/*
 * Puts a scene on a Harness, runs it by the game clock and answers when things happened. The
 * constructor loads the scene, turns load issues into test failures and steps one frame. After
 * that until() moves time on, die() sets off a death and runs past it, and the const queries
 * search the recorded trace, so they find only what frames already stepped have produced.
 */
#include "support/Game.h"

#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "flow/GameManager.h"
#include "platform/services/LocalInterstitial.h"

namespace ld::test {

Game::Game(uint64_t seed, std::string scene) : h(HarnessOptions{seed}) {
    EXPECT_TRUE(h.load_scene(scene));
    for (const LoadIssue& issue : h.issues()) ADD_FAILURE() << issue.to_string();
    h.step(1, kDt);
    started = now();
    gm = GameManager::Instance.get();
}

void Game::until(double t, float dt) {
    bool tapped = false;
    // The clock stands still under an interstitial, so the frame count bounds the loop if one
    // never closes.
    for (int guard = 0; now() < t - 1e-9 && guard < 100000; ++guard) {
        h.step(1, dt);
        // Looked up each frame: a reload brings a fresh one.
        LocalInterstitial* ad = h.get<LocalInterstitial>("Interstitial");
        if (ad && ad->Showing() && ad->close_offered() && !tapped) {
            h.tap("Interstitial/Panel/Close");
            tapped = true;
        }
        // Once it is hidden, a later showing in the same call gets a tap of its own.
        if (!ad || !ad->Showing()) tapped = false;
    }
}

double Game::die() {
    const double asked = now();
    EXPECT_TRUE(call_operation(h.world(), "DayCycle", "GameManager.Die"));
    // Asked at 10.0 s, this runs to 12.55 s, one frame past the 2.5 s after which the restart's
    // step 0 is due. If that event is missing the result is -1.
    until(asked + 2.5 + kDt);
    return first("restart", asked, [](const TraceEvent& e) { return e.num("step") == 0; });
}

bool Game::active(std::string_view path) {
    const Object* o = h.find(path);
    return o && o->active_in_scene();
}

double Game::first(std::string_view type, double from,
                   const std::function<bool(const TraceEvent&)>& match) const {
    for (const TraceEvent* e : h.events(type))
        if (e->time >= from - 1e-9 && (!match || match(*e))) return e->time;
    return -1.0;
}

double Game::switched(std::string_view path, bool shown, double from) const {
    return first("active", from, [&](const TraceEvent& e) {
        return e.str("object") == path && e.flag("active") == shown;
    });
}

double Game::sound(std::string_view clip, double from) const {
    return first("sound", from, [&](const TraceEvent& e) { return e.str("clip") == clip; });
}

::testing::AssertionResult at_edge(double time, double edge, float dt) {
    // For an edge at 2.0 and dt 0.05 this accepts 2.0 to 2.05, with 1e-6 of rounding slack at both
    // ends.
    if (time >= edge - 1e-6 && time <= edge + dt + 1e-6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << time << ", not within a frame after " << edge;
}

}  // namespace ld::test
