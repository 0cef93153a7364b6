/*
 * Runs the television scare, the pianos and the radio from button press to finish, checking what
 * is shown, which sound sources are on and when. Piano and radio also make noise that calls a
 * hunter, so their tests add a listener that records the positions it is sent to. Most times are
 * measured from the press and probed just before and just after a change is due, which pins each
 * delay down without depending on an exact frame.
 */
#include <gtest/gtest.h>

#include "House.h"
#include "platform/audio/AudioSource.h"
#include "player/PlayerRay.h"
#include "threats/NoiseListener.h"

namespace ld::test {
namespace {

constexpr double kFrame = Harness::kDefaultDt;

// Stands in for the hunter: notes where each noise called it to.
class Listener : public Component, public NoiseListener {
public:
    // One entry per call, in order, so the size is the number of times the hunter was called.
    // Positions are stored by value and stay as they were when the player moves on.
    std::vector<Vec3> calls;
    void GoSoundPosition(Object* pos) override {
        // A call without an object is still counted, but with a position far from anywhere the
        // player stands in these tests, so a comparison with the player's position fails.
        calls.push_back(pos ? pos->position() : Vec3(-99.0f));
    }
};

// The world owns the new object. The returned reference is for use while the house is alive.
Listener& add_hunter(House& house) {
    return house.h.world().create_object("Hunter").add_component<Listener>();
}

// Both screen pictures start inactive, while the sound source is set to play as soon as it is
// enabled. Switching these three on and off is all the scare needs to do. The shelf gives the
// player something else to look at.
const std::string kTv =
    R"({"name": "Buttons", "children": [{"name": "Tape"}, {"name": "Tv"}]},
    {"name": "Screen", "children": [{"name": "One", "active": false}, {"name": "Two", "active": false}]},)" +
    box("Tv", "[0, 1.3, 1.2]", R"("tag": "tv")",
        R"({"type": "AudioSource", "clip": "sfx/tvLoop", "loop": true, "playOnEnable": true},
                               {"type": "TvJumpscare", "tv1": "Screen/One", "tv2": "Screen/Two", "tapeBtn": "Buttons/Tape",
                                "tvBtn": "Buttons/Tv", "myAudio": "Tv"})",
        "[0.7, 0.5, 0.1]") +
    "," + box("Shelf", "[0.9, 1.3, 1.0]");

TEST(TvJumpscare, TheTapeGoesInOnceThenTheScarePlaysOnceForFourPointFourSeconds) {
    House house(kTv);
    AudioSource* sound = house.h.get<AudioSource>("Tv");
    // The scene text does not disable this source, unlike the radio's further down, so it has been
    // switched off by the time the scene is up.
    EXPECT_FALSE(sound->enabled());
    house.look_at("Tv");
    EXPECT_TRUE(house.shown("Buttons/Tape")) << "shown whatever is held";
    EXPECT_FALSE(house.shown("Buttons/Tv"));
    house.hold_item("map");
    house.press("tape");
    house.press("tv");
    EXPECT_EQ(house.h.find("Tv")->tag(), "tv") << "no tape, no change";

    house.hold_item("tape");
    house.press("tape");
    // The new tag is there right after the press, whereas the buttons follow only with the next
    // frame.
    EXPECT_EQ(house.h.find("Tv")->tag(), "tvon");
    EXPECT_EQ(house.ray->movingObjName, "");
    EXPECT_FALSE(house.shown("Buttons/Tv")) << "the TV button comes up in the next frame";
    house.step();
    EXPECT_TRUE(house.shown("Buttons/Tv"));
    EXPECT_FALSE(house.shown("Buttons/Tape")) << "gone for good";

    house.press("tv");
    const double on = house.now();
    struct Beat {
        double at;
        bool one, two, audio;
    };
    // The probes sit 0.05 s either side of each change: picture one and the loop come on at 0.4 s,
    // picture two replaces them at 2.4 s, picture one and the loop return at 3.4 s, and all is off
    // at 4.4 s.
    for (const Beat b : {Beat{0.35, false, false, false}, Beat{0.45, true, false, true},
                         Beat{2.35, true, false, true}, Beat{2.45, false, true, false},
                         Beat{3.35, false, true, false}, Beat{3.45, true, false, true},
                         Beat{4.35, true, false, true}, Beat{4.45, false, false, false}}) {
        house.run_until(on + b.at);
        SCOPED_TRACE(testing::Message() << b.at << " s after the press");
        EXPECT_EQ(house.shown("Screen/One"), b.one);
        EXPECT_EQ(house.shown("Screen/Two"), b.two);
        EXPECT_EQ(sound->enabled(), b.audio);
        EXPECT_TRUE(house.shown("Buttons/Tv")) << "kept while the TV is looked at";
        // Pressing again at each probe, even after the end, must not restart anything. The single
        // scream and the three actions checked below prove it.
        house.press("tv");
    }
    const std::vector<double> scream = house.sound_times("tvJumpscare");
    ASSERT_EQ(scream.size(), 1u);
    // The scream belongs to the switch to picture two at 2.4 s, with up to two frames of slack.
    EXPECT_GE(scream[0] - on, 2.4 - 1e-6);
    EXPECT_LT(scream[0] - on, 2.4 + 2 * kFrame);
    EXPECT_EQ(house.actions("Tv"), (std::vector<std::string>{"placed", "played", "ended"}));

    // The button stays up while the player keeps looking at the TV, so he has to look elsewhere
    // first to show that it does not come back.
    house.look_at("Shelf");
    EXPECT_FALSE(house.shown("Buttons/Tv"));
    house.look_at("Tv");
    EXPECT_FALSE(house.shown("Buttons/Tv")) << "never shown again";
}

TEST(Piano, EachPlayCallsTheHunterToThePlayerAndThePianoRestsTwoSeconds) {
    // The pianos share a tag but have a button each, which separates what goes by tag (showing
    // buttons) from what goes by the object itself (playing).
    House house(R"({"name": "Buttons", "children": [{"name": "Piano"}, {"name": "Piano2"}]},)" +
                box("Piano", "[-0.3, 1.2, 1.2]", R"("tag": "piano")",
                    R"({"type": "Piano", "pianoBtn": "Buttons/Piano"})") +
                "," +
                box("Piano2", "[0.3, 1.2, 1.2]", R"("tag": "piano")",
                    R"({"type": "Piano", "pianoBtn": "Buttons/Piano2"})") +
                "," + box("Shelf", "[1.0, 1.2, 1.0]"));
    Listener& hunter = add_hunter(house);
    house.look_at("Piano2");
    EXPECT_TRUE(house.shown("Buttons/Piano")) << "any piano shows every piano's button";
    EXPECT_TRUE(house.shown("Buttons/Piano2"));
    house.look_at("Piano");
    house.press("piano");
    const double first = house.now();
    ASSERT_EQ(hunter.calls.size(), 1u) << "only the piano looked at plays";
    EXPECT_EQ(hunter.calls[0], house.ray->object().position());

    // 0.05 s before the rest is over. This refused press must not start the rest anew, or the
    // accepted one at 2.0 s plus a frame would fail.
    house.run_until(first + 1.95);
    house.press("piano");
    EXPECT_EQ(hunter.calls.size(), 1u) << "resting";
    // Moves the player so that a remembered position would show up as wrong. The shift is only
    // 0.1, and the next press still has to reach the piano.
    house.ray->object().set_position({0.1f, 0.0f, 0.0f});
    house.run_until(first + 2.0 + kFrame);
    house.press("piano");
    ASSERT_EQ(hunter.calls.size(), 2u);
    EXPECT_EQ(hunter.calls[1], Vec3(0.1f, 0.0f, 0.0f)) << "where the player stands now";
    house.step();
    // Two sounds for three presses: the one during the rest is silent.
    EXPECT_EQ(house.sounds(), std::vector<std::string>(2, "pianoFX"));
    house.look_at("Shelf");
    EXPECT_FALSE(house.shown("Buttons/Piano"));
}

TEST(Piano, WithoutAHunterThePianoStillPlays) {
    House house(R"({"name": "Buttons", "children": [{"name": "Piano"}]},)" +
                box("Piano", "[0, 1.2, 1.2]", R"("tag": "piano")",
                    R"({"type": "Piano", "pianoBtn": "Buttons/Piano"})"));
    house.look_at("Piano");
    house.press("piano");
    house.step();
    EXPECT_EQ(house.sounds(), std::vector<std::string>{"pianoFX"});
    // The noise is traced even when nobody listens, and only its flag tells the difference. The
    // size is asserted first because the next line reads the first event.
    ASSERT_EQ(house.h.events("noise").size(), 1u);
    EXPECT_FALSE(house.h.events("noise")[0]->flag("heard"));
}

TEST(Rus325, TheRadioPlaysEightPointSevenSecondsAndCallsTheHunterEachTimeItIsSwitchedOn) {
    // The source starts disabled and plays when enabled, so its enabled state stands for the radio
    // being on. The toy carries the same tag as the radio, to show that the tag alone is not
    // enough for the button.
    House house(
        R"({"name": "Buttons", "children": [{"name": "Radio"}]},)" +
        box("Radio", "[0, 1.2, 1.2]", R"("tag": "pickup")",
            R"({"type": "AudioSource", "clip": "sfx/radioLoop", "loop": true, "playOnEnable": true, "enabled": false},
                       {"type": "Rus325", "rus325": "Buttons/Radio", "mySource": "Radio"})") +
        "," + box("Toy", "[0.6, 1.2, 1.2]", R"("tag": "pickup")"));
    Listener& hunter = add_hunter(house);
    AudioSource* sound = house.h.get<AudioSource>("Radio");
    house.look_at("Toy");
    EXPECT_FALSE(house.shown("Buttons/Radio")) << "tag and own name";
    house.look_at("Radio");
    EXPECT_TRUE(house.shown("Buttons/Radio"));
    house.press("rus325");
    const double on = house.now();
    EXPECT_TRUE(sound->enabled());
    EXPECT_EQ(hunter.calls.size(), 1u);
    // 0.05 s before the end. The press here must not extend the playing time either: the source
    // still has to be off one frame after 8.7 s.
    house.run_until(on + 8.65);
    house.press("rus325");
    EXPECT_TRUE(sound->enabled());
    EXPECT_EQ(hunter.calls.size(), 1u) << "playing: the press does nothing";
    house.run_until(on + 8.7 + kFrame);
    EXPECT_FALSE(sound->enabled());
    // The radio needs no rest, unlike the piano: it can be switched on again as soon as it has
    // stopped, and that calls the hunter a second time.
    house.press("rus325");
    EXPECT_TRUE(sound->enabled());
    EXPECT_EQ(hunter.calls.size(), 2u);
    EXPECT_FALSE(house.h.events("sound").empty()) << "the radio's own sound plays";
}

}  // namespace
}  // namespace ld::test
