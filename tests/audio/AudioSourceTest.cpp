/*
 * Drives AudioSource components in a headless world and checks what the Audio service did with
 * them. Most tests go through Bank, which puts synthetic tones in the assets, loads a one-source
 * scene and then reads voice counts, the "sound" trace events and the gain and direction handed to
 * the back end. The loopback tests instead render real samples and compare the energy of the two
 * channels. Time moves only through the harness, so a start, a step and a check must come in that
 * order wherever a result depends on a frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// A sine tone kept in the world's assets under `name`.
Asset<AudioClip> tone(Harness& h, const std::string& name, double seconds, double hz = 440.0) {
    // Half a second gives 22050 samples. The peak of 12000 stays well inside the 16-bit range, so
    // the cast cannot overflow.
    std::vector<int16_t> s(static_cast<size_t>(seconds * 44100));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * hz * i / 44100.0));
    auto clip = AudioClip::from_samples(44100, 1, std::move(s));
    h.world().assets().put(name, clip);
    return clip;
}

// Owns the harness and points into it: source belongs to the loaded scene and is valid only while
// that object lives. The tones are put in the assets before the scene is loaded, because the
// scene's fields may name them as clips.
struct Bank {
    Harness h;
    AudioSource* source = nullptr;
    explicit Bank(const char* fields = "") {
        // The record of messages already given is kept outside the harness, so without this a test
        // that counts a once-only warning could depend on which tests ran before it.
        log::reset_first_times();
        tone(h, "sfx/t_door", 0.5);
        tone(h, "sfx/t_sniff", 0.3);
        tone(h, "sfx/t_loop", 1.0);
        // The fields are spliced in straight after the component's type, so they must be empty or
        // begin with a comma.
        const std::string scene =
            std::string(R"({"objects": [{"name": "Bank", "components": [{"type": "AudioSource")") +
            fields + "}]}]}";
        EXPECT_TRUE(h.load_scene_text(scene, "bank.json"));
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(h.issues().empty()) << h.issues().front().to_string();
        source = h.get<AudioSource>("Bank");
    }
    Asset<AudioClip> clip(const char* name) { return h.world().assets().load<AudioClip>(name); }
    Audio& audio() { return h.world().service<Audio>(); }
};

TEST(AudioSource, OneShotsOverlapAndEachStartIsTracedWithItsVolume) {
    Bank b(R"(, "volume": 0.8)");
    EXPECT_STREQ(b.audio().backend_name(), "recording") << "headless runs record";
    b.source->play_one_shot(b.clip("sfx/t_door"));
    b.source->play_one_shot(b.clip("sfx/t_sniff"), 0.5f);
    b.source->play_one_shot(b.clip("sfx/t_door"));
    b.h.step();
    EXPECT_EQ(b.audio().voice_count(*b.source), 3u) << "one-shots do not cut each other off";
    EXPECT_TRUE(b.source->is_playing());
    const auto sounds = b.h.events("sound");
    ASSERT_EQ(sounds.size(), 3u);
    const char* clips[] = {"sfx/t_door", "sfx/t_sniff", "sfx/t_door"};
    // The traced volume is the source's volume times the scale of the shot: 0.8 * 0.5 = 0.4 for
    // the sniff. A shot played without a scale counts as 1.
    const double scales[] = {1.0, 0.5, 1.0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sounds[i]->str("clip"), clips[i]);
        EXPECT_NEAR(sounds[i]->num("scale"), scales[i], 1e-6);
        EXPECT_NEAR(sounds[i]->num("volume"), 0.8 * scales[i], 1e-6);
        EXPECT_EQ(sounds[i]->str("source"), "Bank");
        EXPECT_TRUE(sounds[i]->flag("oneShot"));
    }
    // The sniff ends first; the doors after their half second.
    b.h.run_for(0.4);
    EXPECT_EQ(b.audio().voice_count(*b.source), 2u);
    b.h.run_for(0.2);
    EXPECT_FALSE(b.source->is_playing());
    EXPECT_EQ(b.audio().voice_count(), 0u);
}

TEST(AudioSource, ManyOneShotsAtOnceKeepTheNewest) {
    Bank b;
    // Ten half-second doors, then ten one-second loops. More starts than the cap allows push out
    // earlier voices, though their trace events stay.
    for (int i = 0; i < 20; ++i)
        b.source->play_one_shot(b.clip(i < 10 ? "sfx/t_door" : "sfx/t_loop"));
    EXPECT_EQ(b.audio().voice_count(*b.source), Audio::kMaxVoicesPerSource);
    EXPECT_EQ(b.h.events("sound").size(), 20u) << "every start is traced";
    // The oldest (the short doors) went first, so what is left lasts the long clip's second.
    b.h.run_for(0.7);
    EXPECT_EQ(b.audio().voice_count(*b.source), 10u);
}

TEST(AudioSource, PlayReplacesItsOwnClipAndStopSilencesEverything) {
    Bank b(R"(, "clip": "sfx/t_loop", "loop": true)");
    b.source->play();
    b.source->play_one_shot(b.clip("sfx/t_door"));
    // The second play() takes the place of the first one's voice but leaves the one-shot alone, so
    // there are two voices and not three.
    b.source->play();
    EXPECT_EQ(b.audio().voice_count(*b.source), 2u) << "one clip of its own and the one-shot";
    // Long enough for the one-shot to end and the one-second clip to go round several times. The
    // repeats add no trace event, so the count below stays at three: play, one-shot, play.
    b.h.run_for(3.0);
    EXPECT_TRUE(b.source->is_playing()) << "a looping clip goes on";
    EXPECT_EQ(b.audio().voice_count(*b.source), 1u);
    b.source->stop();
    EXPECT_FALSE(b.source->is_playing());
    const auto sounds = b.h.events("sound");
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_FALSE(sounds[0]->flag("oneShot"));
    EXPECT_NEAR(sounds[0]->num("volume"), 1.0, 1e-6);
}

TEST(AudioSource, EnablingASourceSetToPlayOnEnableStartsItsClip) {
    struct Case {
        const char* fields;
        bool by_object;
        int sounds;
    };
    // Every source starts disabled. The first two cases differ only in what is switched on last,
    // the component or its object; the other two lack either the flag or the clip, and so stay
    // silent.
    const Case cases[] = {
        {R"(, "enabled": false, "clip": "sfx/t_loop", "playOnEnable": true)", false, 1},
        {R"(, "enabled": false, "clip": "sfx/t_loop", "playOnEnable": true)", true, 1},
        {R"(, "enabled": false, "clip": "sfx/t_loop")", false, 0},
        {R"(, "enabled": false, "playOnEnable": true)", false, 0},
    };
    for (const Case& c : cases) {
        Bank b(c.fields);
        Object* bank = b.h.find("Bank");
        b.h.step();
        if (c.by_object) {
            // With the object hidden first, enabling the component alone must not start the clip.
            // It starts when the object becomes active, since both have to be on.
            bank->set_active(false);
            b.source->set_enabled(true);
            b.h.step();
            EXPECT_TRUE(b.h.events("sound").empty()) << "a hidden object stays silent";
            bank->set_active(true);
        } else {
            b.source->set_enabled(true);
        }
        b.h.step();
        EXPECT_EQ(static_cast<int>(b.h.events("sound").size()), c.sounds) << c.fields;
        EXPECT_EQ(b.source->is_playing(), c.sounds > 0) << c.fields;
        // Switching it off silences it; on again starts the clip from its beginning.
        if (c.by_object)
            bank->set_active(false);
        else
            b.source->set_enabled(false);
        EXPECT_FALSE(b.source->is_playing());
        if (c.by_object)
            bank->set_active(true);
        else
            b.source->set_enabled(true);
        // No step comes between switching on and this count, so the start is traced within the
        // call itself. The events add up over the run: one sound becomes two, and none stays none.
        EXPECT_EQ(static_cast<int>(b.h.events("sound").size()), 2 * c.sounds) << c.fields;
    }
}

TEST(AudioSource, ASwitchedOffSourceCannotPlayAndSaysSoOnce) {
    Bank b(R"(, "enabled": false, "clip": "sfx/t_door")");
    // Both ways of playing are tried, and they share the one warning counted below.
    b.source->play();
    b.source->play_one_shot(b.clip("sfx/t_door"));
    b.h.step();
    EXPECT_TRUE(b.h.events("sound").empty());
    int warnings = 0;
    for (const TraceEvent* e : b.h.events("log")) warnings += e->str("level") == "warn";
    EXPECT_EQ(warnings, 1);
}

// Sounds keep real time: a pause that stops the game's clock lets a sound finish.
TEST(AudioSource, VoicesEndWhenTheirClipHasPlayedAtTheirPitch) {
    struct Case {
        const char* fields;
        double still_at, gone_at;
    };
    // The checks bracket the end of a 0.5 s clip: 0.45 and 0.55 at normal pitch, 0.2 and 0.3 at
    // pitch 2, where it lasts 0.25 s.
    const Case cases[] = {{R"(, "clip": "sfx/t_door")", 0.45, 0.55},
                          {R"(, "clip": "sfx/t_door", "pitch": 2)", 0.2, 0.3}};
    for (const Case& c : cases) {
        Bank b(c.fields);
        // Stops the game's clock before the sound starts. A voice timed by that clock would never
        // end, and the second check would fail.
        b.h.world().time().set_time_scale(0.0f);
        b.source->play();
        b.h.run_for(c.still_at, 0.01f);
        EXPECT_TRUE(b.source->is_playing()) << c.fields;
        b.h.run_for(c.gone_at - c.still_at, 0.01f);
        EXPECT_FALSE(b.source->is_playing()) << c.fields;
    }
}

// How far and where: every back end is handed the same gain and direction.
TEST(AudioSource, DistanceDirectionAndSpatialBlend) {
    struct Case {
        Vec3 at;
        float blend;
        float gain;
        Vec3 direction;
    };
    // Full 3D gain is 1 over the distance, held at 1 close by and at 1/500 far off. The blend
    // mixes that with the 2D gain: half of 0.25 plus half of 1 is 0.625. The direction is mixed in
    // the same way with straight ahead, (-1, 0, 0) with (0, 0, 1), and brought back to length 1.
    const Case cases[] = {
        {{0, 0, 0.5f}, 1.0f, 1.0f, {0, 0, 1}},  // inside the minimum distance
        {{4, 0, 0}, 1.0f, 0.25f, {1, 0, 0}},    // 1 m ÷ 4 m, from the right
        {{-4, 0, 0}, 0.0f, 1.0f, {0, 0, 1}},    // 2D: full volume, straight ahead
        {{-4, 0, 0}, 0.5f, 0.625f, {-0.7071f, 0, 0.7071f}},
        {{0, 0, -900}, 1.0f, 1.0f / 500.0f, {0, 0, -1}},  // beyond the maximum distance
    };
    for (const Case& c : cases) {
        Bank b;
        // With no AudioListener in the scene the camera hears, here from the origin and facing +Z,
        // so the position of the source is also its offset from the ears.
        Object& ears = b.h.world().create_object("Camera");
        ears.add_component<Camera>();
        b.h.find("Bank")->set_position(c.at);
        b.source->spatial_blend = c.blend;
        b.source->clip = b.clip("sfx/t_loop");
        b.source->play();
        b.h.step();
        const VoiceParams* p = b.audio().heard(*b.source);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->gain, c.gain, 1e-4f) << c.at.x << " " << c.at.z << " blend " << c.blend;
        EXPECT_NEAR(glm::length(p->direction - c.direction), 0.0f, 1e-3f)
            << c.at.x << " " << c.at.z;
    }
}

TEST(AudioSource, AnAudioListenerTakesTheCamerasPlace) {
    Bank b(R"(, "spatialBlend": 1, "clip": "sfx/t_loop")");
    b.h.world().create_object("Camera").add_component<Camera>();
    Object& ears = b.h.world().create_object("Ears");
    ears.add_component<AudioListener>();
    // The source at x = 12 is 2 m from these ears, which gives the gain of 0.5. From the camera it
    // would be 12 m away, so the gain also shows which of the two is listening.
    ears.set_position({10, 0, 0});
    ears.set_rotation(euler_degrees(0, 180, 0));  // facing -Z: +X is on its left
    b.h.find("Bank")->set_position({12, 0, 0});
    b.source->play();
    b.h.step();
    const VoiceParams* p = b.audio().heard(*b.source);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->direction.x, -1.0f, 1e-4f);
    EXPECT_NEAR(p->gain, 0.5f, 1e-4f);
    ears.get_component<AudioListener>()->set_enabled(false);
    b.h.step();
    // Asked for again after the step, not kept from before, since the voice's parameters have been
    // worked out anew.
    p = b.audio().heard(*b.source);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->direction.x, 1.0f, 1e-4f) << "back to the camera at the origin";
}

// The loopback device mixes offline through the same OpenAL as the game.
struct Mix {
    double left = 0.0, right = 0.0;
    std::vector<float> samples;
};

Mix mix(Vec3 source_at, float blend, Quat ears_rotation = Quat(1, 0, 0, 0)) {
    Harness h;
    // Chosen before the scene loads, because the radio plays on enable and its voice should belong
    // to the loopback mixer from the start.
    EXPECT_TRUE(h.world().service<Audio>().use_loopback(44100));
    tone(h, "sfx/t_hum", 1.0, 300.0);
    EXPECT_TRUE(h.load_scene_text(R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "Radio", "components": [{"type": "AudioSource", "clip": "sfx/t_hum", "loop": true,
                                          "playOnEnable": true}]}]})"));
    // Pose and blend are set before the first step, so the rendered sound has no stretch from the
    // old position.
    h.find("Camera")->set_rotation(ears_rotation);
    h.find("Radio")->set_position(source_at);
    h.get<AudioSource>("Radio")->spatial_blend = blend;
    h.step();
    Mix m;
    m.samples = h.world().service<Audio>().render(8820);
    // Frames are interleaved, left sample first. The bound of i + 1 keeps an odd last sample from
    // being read past the end.
    for (size_t i = 0; i + 1 < m.samples.size(); i += 2) {
        m.left += m.samples[i] * m.samples[i];
        m.right += m.samples[i + 1] * m.samples[i + 1];
    }
    return m;
}

TEST(AudioLoopback, ASourceOnTheRightIsLouderInTheRightChannel) {
    const Mix right = mix({3, 0, 0}, 1.0f);
    EXPECT_GT(right.right, 10.0 * right.left);
    // A ratio alone could be met by two nearly silent channels, so the louder one must also carry
    // real energy.
    EXPECT_GT(right.right, 1.0);
    const Mix left = mix({-3, 0, 0}, 1.0f);
    EXPECT_GT(left.left, 10.0 * left.right);
    const Mix turned = mix({3, 0, 0}, 1.0f, euler_degrees(0, 180, 0));
    EXPECT_GT(turned.left, 10.0 * turned.right) << "turning round puts it on the left";
    const Mix flat = mix({3, 0, 0}, 0.0f);
    EXPECT_NEAR(flat.left / flat.right, 1.0, 0.01) << "a 2D source is the same in both ears";
    // At 2 m and 8 m the gains are 1/2 and 1/8, a ratio of 1/4, which squares to 1/16 in energy.
    // Both lie straight ahead, so one channel is enough to compare.
    const Mix near = mix({0, 0, 2}, 1.0f), far = mix({0, 0, 8}, 1.0f);
    EXPECT_NEAR(far.left / near.left, 1.0 / 16.0, 0.005)
        << "a quarter of the volume, a sixteenth of the energy";
    // Each call builds its own harness and mixer, so nothing carries over from the earlier call
    // and exact equality can be asked for.
    EXPECT_EQ(mix({3, 0, 0}, 1.0f).samples, right.samples) << "the same mix, bit for bit";
}

TEST(AudioDevice, WithoutASoundDeviceTheGameGoesOnSilentlyAndSaysSoOnce) {
    // Done here by hand because this test does not use Bank, and it counts a message that is given
    // only once.
    log::reset_first_times();
    Harness h;
    tone(h, "sfx/t_door", 0.5);
    Audio& audio = h.world().service<Audio>();
    // A failed switch leaves the recording back end in place. The second attempt is there to show
    // that the message is not repeated.
    EXPECT_FALSE(audio.use_device("LastDay test: no such device"));
    EXPECT_FALSE(audio.use_device("LastDay test: no such device"));
    EXPECT_STREQ(audio.backend_name(), "recording");
    ASSERT_TRUE(h.load_scene_text(
        R"({"objects": [{"name": "Bank", "components": [{"type": "AudioSource"}]}]})"));
    h.get<AudioSource>("Bank")->play_one_shot(h.world().assets().load<AudioClip>("sfx/t_door"));
    h.step();
    EXPECT_EQ(h.events("sound").size(), 1u);
    int said = 0;
    for (const TraceEvent* e : h.events("log"))
        said += e->str("message").find("no sound device") != std::string::npos;
    EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace ld::test
