/*
 * Checks when a requested sound starts, which bank plays it and what happens once a bank is
 * destroyed, using two small banks loaded from inline scene text. A Requester component sends its
 * list of requests from its own update, once, and records the time and frame of asking. Tests that
 * need sounds fill that list before stepping the world, then compare the "sound" trace events with
 * what was recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// Asks a bank for sounds from inside its first frame step, as game code does.
class Requester : public Component {
public:
    // The clip is given as a pointer to a bank's field, so the same request can be resolved on
    // whichever bank receives it.
    struct Request {
        Asset<AudioClip> AudioManager::*clip;
        float volume;
        float delay;
    };
    // Must be filled before the first update: that update sets asked_at even when the list is
    // empty, and every later one returns early.
    std::vector<Request> requests;
    Ref<AudioManager> bank;  // none: the registered one
    double asked_at = -1.0;
    uint64_t asked_frame = 0;
    void update() override {
        if (asked_at >= 0.0) return;
        asked_at = world().time().time();
        asked_frame = world().time().frame();
        for (const Request& r : requests) {
            if (AudioManager* b = bank.get())
                b->PlaySound(b->*r.clip, r.volume, r.delay);
            else
                AudioManager::Play(r.clip, r.volume, r.delay);
        }
    }
};

// Both banks use the same path for door, so only the event's source tells which of them played it.
constexpr const char* kBanks = R"({"objects": [
  {"name": "BankA", "components": [{"type": "AudioSource"}, {"type": "AudioManager", "hit": "sfx/hit", "scream": "sfx/scream", "door": "sfx/door"}]},
  {"name": "BankB", "components": [{"type": "AudioSource"}, {"type": "AudioManager", "hit": "sfx/hit", "door": "sfx/door"}]}
]})";

// The step in the constructor comes before the Requester exists, so a test can still set its
// requests afterwards.
struct Banks {
    Harness h;
    Requester* requester = nullptr;
    Banks() {
        EXPECT_TRUE(h.load_scene_text(kBanks));
        EXPECT_TRUE(h.issues().empty());
        h.step();
        requester = &h.world().create_object("Requester").add_component<Requester>();
    }
    std::vector<const TraceEvent*> sounds() { return h.events("sound"); }
};

TEST(SoundBank, ASoundAskedForWithoutDelayStartsOnTheNextFrame) {
    Banks b;
    b.requester->requests = {{&AudioManager::door, 1.0f, 0.0f}};
    b.h.step();
    // Without this, the empty check below would also pass if nothing had been asked.
    ASSERT_GE(b.requester->asked_at, 0.0);
    EXPECT_TRUE(b.sounds().empty());
    b.h.step();
    ASSERT_EQ(b.sounds().size(), 1u);
    EXPECT_EQ(b.sounds()[0]->frame, b.requester->asked_frame + 1);
    EXPECT_EQ(b.sounds()[0]->str("clip"), "sfx/door");
    EXPECT_EQ(b.sounds()[0]->str("source"), "BankA");
}

TEST(SoundBank, DelayedRequestsSoundAtTheirOwnOffsets) {
    Banks b;
    // Two requests share the hit clip, so one replacing the other would show as a missing event.
    b.requester->requests = {{&AudioManager::hit, 1.0f, 0.6f},
                             {&AudioManager::scream, 1.0f, 2.0f},
                             {&AudioManager::hit, 0.8f, 4.2f}};
    b.h.run_for(5.0, 0.01f);
    const auto played = b.sounds();
    ASSERT_EQ(played.size(), 3u);
    const double offsets[] = {0.6, 2.0, 4.2};
    const char* clips[] = {"sfx/hit", "sfx/scream", "sfx/hit"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(played[i]->str("clip"), clips[i]);
        EXPECT_GE(played[i]->time - b.requester->asked_at, offsets[i] - 1e-5);
        // One 0.01 s frame of lateness is allowed: the 0.6 s request may sound up to 0.61 s after
        // asking, plus rounding.
        EXPECT_LT(played[i]->time - b.requester->asked_at, offsets[i] + 0.01 + 1e-5);
    }
    EXPECT_NEAR(played[2]->num("scale"), 0.8, 1e-6);
}

TEST(SoundBank, TheFirstLiveBankStaysRegisteredAndASecondPlaysOnItsOwnSource) {
    Banks b;
    EXPECT_EQ(AudioManager::Instance.get(), b.h.get<AudioManager>("BankA"));
    b.requester->requests = {{&AudioManager::door, 1.0f, 0.0f}};
    b.requester->bank = b.h.get<AudioManager>("BankB");
    b.h.step(2);
    ASSERT_EQ(b.sounds().size(), 1u);
    EXPECT_EQ(b.sounds()[0]->str("source"), "BankB");
}

TEST(SoundBank, ADestroyedBankIsNoLongerRegisteredAndItsPendingSoundsNeverPlay) {
    Banks b;
    b.requester->requests = {{&AudioManager::door, 1.0f, 0.5f}};
    // Makes the request while BankA is alive, leaving it 0.5 s to wait; the 1 s run below goes
    // well past that.
    b.h.step();
    b.h.world().destroy(*b.h.find("BankA"));
    b.h.step();
    EXPECT_FALSE(AudioManager::Instance);
    b.h.run_for(1.0);
    EXPECT_TRUE(b.sounds().empty());
    AudioManager::Play(&AudioManager::door);  // no bank: nothing, and no crash
    b.h.step(2);
    EXPECT_TRUE(b.sounds().empty());
}

TEST(SoundBank, ABankStartedAfterTheFirstIsGoneTakesOver) {
    Banks b;
    // Both banks go, so neither is left to hold the registration when the late one starts.
    b.h.world().destroy(*b.h.find("BankA"));
    b.h.world().destroy(*b.h.find("BankB"));
    b.h.step();
    Object& late = b.h.world().create_object("LateBank");
    late.add_component<AudioSource>();
    AudioManager& bank = late.add_component<AudioManager>();
    b.h.step();
    EXPECT_EQ(AudioManager::Instance.get(), &bank);
}

}  // namespace
}  // namespace ld::test
