// The machine checks of every generated sound: present, playable, audible, under the true-peak
// ceiling, free of offset, of a length that fits its use, at its category's loudness, without
// clicks or seams, and not a near-copy of another clip. The cues the player must hear keep their
// character on a phone's speaker, the scares are the loudest sounds, and a few clips get a check
// of what they must sound like.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "AssetFiles.h"
#include "ClipRecipe.h"
#include "Fourier.h"
#include "Loudness.h"
#include "Measure.h"
#include "Synth.h"

namespace ld::test {
namespace {

// Every clip the game's code and scenes name: the sound bank's fields, then the sounds that
// play on sources of their own (player, hunter, menu, devices, the house).
const std::vector<std::string> kSoundBank = {"crouchSniff",
                                             "drawer",
                                             "metalCabinetOpen",
                                             "metalCabinetClose",
                                             "cabinet",
                                             "fridgeDoor",
                                             "carOpen",
                                             "carClose",
                                             "takeItem",
                                             "DropItem",
                                             "bed",
                                             "door",
                                             "scream",
                                             "taunt1",
                                             "taunt3",
                                             "chase",
                                             "hit",
                                             "dayEffect",
                                             "gearClick",
                                             "safeOpen",
                                             "closetDoor",
                                             "siphonSfx",
                                             "waterFoodStep",
                                             "cough",
                                             "pianoFX",
                                             "tape",
                                             "tvJumpscare",
                                             "cardAccess",
                                             "bigCaseOpen",
                                             "caseClose",
                                             "caseCreak",
                                             "guillotine",
                                             "screwdriver",
                                             "unLock",
                                             "craft",
                                             "garageDoor",
                                             "lever",
                                             "gateOpen",
                                             "cut",
                                             "sawWood",
                                             "enterCar",
                                             "exitCar",
                                             "woodCreack",
                                             "monsterDie",
                                             "crossbowSwing",
                                             "batSwing",
                                             "bearTrap",
                                             "hearthBeat",
                                             "valveTurn",
                                             "wrench",
                                             "hitBat"};
const std::vector<std::string> kOwnSources = {
    "playerStep1", "playerStep2", "playerStep3", "playerStep4", "playerJump",
    "playerLand",  "hunterStep1", "hunterStep2", "hunterStep3", "menuClick",
    "menuStart",   "tvLoop",      "radioLoop",   "wellWinding", "houseAmbience"};
const std::vector<std::string> kLoops = {"tvLoop", "radioLoop", "wellWinding", "houseAmbience"};

constexpr double kSr = 44100;

const ManifestEntry* find_sound(const std::string& name) {
    for (const ManifestEntry& e : manifest())
        if (e.name == "sfx/" + name) return &e;
    return nullptr;
}

std::vector<float> samples_of(const std::string& name) {
    return read_wav(asset_dir() + "/sfx/" + name + ".wav").as_float();
}

// RMS of consecutive windows, in linear amplitude.
std::vector<double> envelope(const std::vector<float>& s, double window_seconds) {
    const auto w = static_cast<std::size_t>(window_seconds * kSr);
    std::vector<double> env;
    for (std::size_t i = 0; i + w <= s.size(); i += w) {
        double sum = 0;
        for (std::size_t k = i; k < i + w; ++k) sum += double(s[k]) * s[k];
        env.push_back(std::sqrt(sum / static_cast<double>(w)));
    }
    return env;
}

double band_energy(const std::vector<double>& db_row, int from, int to) {
    double e = 0;
    for (int b = from; b < to; ++b) e += std::pow(10.0, db_row[static_cast<std::size_t>(b)] / 10);
    return e;
}

TEST(SoundSet, EveryClipTheGameNamesIsGenerated) {
    ASSERT_FALSE(manifest().empty()) << "no manifest in " << asset_dir();
    std::vector<std::string> all = kSoundBank;
    all.insert(all.end(), kOwnSources.begin(), kOwnSources.end());
    EXPECT_EQ(kSoundBank.size(), 51u);
    for (const std::string& name : all) {
        const ManifestEntry* e = find_sound(name);
        ASSERT_NE(e, nullptr) << name << " is not in the manifest";
        EXPECT_EQ(e->file, "sfx/" + name + ".wav");
        EXPECT_NO_THROW(read_wav(asset_dir() + "/" + e->file)) << name;
    }
    for (const std::string& name : kLoops) EXPECT_EQ(find_sound(name)->use, "loop") << name;
}

class EveryClip : public testing::TestWithParam<ManifestEntry> {
protected:
    void SetUp() override {
        wav_ = read_wav(asset_dir() + "/" + GetParam().file);
        s_ = wav_.as_float();
    }
    Wav wav_;
    std::vector<float> s_;
};

TEST_P(EveryClip, IsMonoSixteenBitAtTheGamesRateAndAsLongAsTheManifestSays) {
    EXPECT_EQ(wav_.format, 1);
    EXPECT_EQ(wav_.channels, 1);
    EXPECT_EQ(wav_.rate, 44100);
    EXPECT_EQ(wav_.bits, 16);
    EXPECT_NEAR(wav_.seconds(), GetParam().duration, 1.0 / kSr);
}

TEST_P(EveryClip, IsAudibleStaysUnderTheTruePeakCeilingAndHasNoOffset) {
    int at_rail = 0;
    for (std::int16_t v : wav_.samples) at_rail += (v >= 32767 || v <= -32767);
    EXPECT_EQ(at_rail, 0) << "samples at full scale";
    const sfx::Figures f = sfx::measure(s_, GetParam().use == "loop");
    // A phone resamples to 48 kHz: the peaks between the samples must not clip either.
    EXPECT_LE(f.true_peak_db, sfx::kTruePeakCeilingDb);
    EXPECT_GT(f.true_peak_db, -20);
    EXPECT_GT(f.integrated, -40);
    EXPECT_LT(std::abs(f.dc), 0.005) << "offset of " << 100 * f.dc << " % of full scale";
}

TEST_P(EveryClip, HasALengthThatFitsItsUse) {
    const ManifestEntry& e = GetParam();
    const double t = wav_.seconds();
    if (e.use == "loop") {
        EXPECT_GE(t, 1.0);
        EXPECT_LE(t, 30.0);
    } else if (e.use == "cue") {
        EXPECT_LE(t, 8.0);
    } else {
        EXPECT_EQ(e.use, "oneshot");
        EXPECT_LT(t, 4.0);
    }
    // A step sound must be over before the next step, at a run of two steps a second.
    if (e.category == "footsteps") {
        EXPECT_LT(t, 0.8);
    }
}

TEST_P(EveryClip, SitsAtItsCategorysLoudnessOrStatesWhyNot) {
    const std::string name = GetParam().name.substr(4);
    const sfx::ClipRecipe recipe = sfx::load_clip(recipe_dir() + "/sfx/" + name + ".sfx");
    EXPECT_EQ(GetParam().category, sfx::to_string(recipe.category));
    const double target = sfx::category_target_lufs(recipe.category) + recipe.loudness_offset_db;
    EXPECT_NEAR(sfx::integrated_loudness(s_, GetParam().use == "loop"), target, 2.0);
    if (recipe.loudness_offset_db != 0) {
        EXPECT_FALSE(recipe.loudness_reason.empty());
    }
}

TEST_P(EveryClip, StartsAndEndsWithoutAClick) {
    ASSERT_GT(s_.size(), 2u);
    if (GetParam().use != "loop") {
        EXPECT_LT(std::abs(s_.front()), 0.01);
        EXPECT_LT(std::abs(s_.back()), 0.01);
        return;
    }
    // A loop plays end to start: the jump across the seam must look like any other step.
    std::vector<double> steps;
    for (std::size_t i = 1; i < s_.size(); ++i)
        steps.push_back(std::abs(double(s_[i]) - s_[i - 1]));
    std::sort(steps.begin(), steps.end());
    const double typical_large = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::abs(double(s_.front()) - s_.back()), typical_large);
}

std::string clip_name(const testing::TestParamInfo<ManifestEntry>& info) {
    return info.param.name.substr(info.param.name.find('/') + 1);
}

INSTANTIATE_TEST_SUITE_P(Generated, EveryClip, testing::ValuesIn(manifest_of("sound")), clip_name);

// A clip's fingerprint: its long-term spectrum and the shape of its loudness over time.
struct Fingerprint {
    std::vector<double> spectrum;
    std::vector<double> envelope;  // 32 points over the clip, normalised to a peak of 1
    double seconds = 0;
};

Fingerprint fingerprint(const std::vector<float>& s) {
    Fingerprint f;
    f.spectrum = sfx::average_spectrum(s, 16);
    f.seconds = static_cast<double>(s.size()) / kSr;
    const std::vector<double> env = envelope(s, f.seconds / 32);
    const double top = std::max(1e-9, *std::max_element(env.begin(), env.end()));
    for (double v : env) f.envelope.push_back(v / top);
    return f;
}

// Near-duplicates: the same half-octave spectrum within 1.2 dB per band on average, the same
// length within 10% and the same loudness contour. The same recipe rendered with other noise
// stays within about 1 dB; the closest pairs of different clips are about 2 dB apart.
bool near_duplicate(const Fingerprint& a, const Fingerprint& b,
                    double* spectral_distance = nullptr) {
    double d = 0;
    for (std::size_t i = 0; i < a.spectrum.size(); ++i)
        d += std::pow(a.spectrum[i] - b.spectrum[i], 2);
    d = std::sqrt(d / static_cast<double>(a.spectrum.size()));
    if (spectral_distance) *spectral_distance = d;
    if (d > 1.2 || std::abs(a.seconds / b.seconds - 1) > 0.1) return false;
    const std::size_t n = std::min(a.envelope.size(), b.envelope.size());
    double diff = 0;
    for (std::size_t i = 0; i < n; ++i) diff += std::abs(a.envelope[i] - b.envelope[i]);
    return diff / static_cast<double>(n) < 0.1;
}

TEST(SoundSet, NoTwoClipsAreNearDuplicates) {
    const std::vector<ManifestEntry> sounds = manifest_of("sound");
    std::vector<Fingerprint> prints;
    for (const ManifestEntry& e : sounds)
        prints.push_back(fingerprint(read_wav(asset_dir() + "/" + e.file).as_float()));
    for (std::size_t i = 0; i < sounds.size(); ++i)
        for (std::size_t j = i + 1; j < sounds.size(); ++j) {
            double d = 0;
            EXPECT_FALSE(near_duplicate(prints[i], prints[j], &d))
                << sounds[i].name << " and " << sounds[j].name << " are near-duplicates (" << d
                << " dB apart)";
        }
}

TEST(SoundSet, TheDuplicateCheckCatchesARecipeCopiedWithOtherNoise) {
    for (const char* name : {"scream", "sawWood", "wellWinding"}) {
        sfx::ClipRecipe copy = sfx::load_clip(recipe_dir() + "/sfx/" + name + ".sfx");
        copy.seed += 12345;
        EXPECT_TRUE(
            near_duplicate(fingerprint(samples_of(name)), fingerprint(sfx::synthesise(copy))))
            << name;
    }
    EXPECT_FALSE(
        near_duplicate(fingerprint(samples_of("door")), fingerprint(samples_of("closetDoor"))));
}

// Onsets in a clip: rises above 40% of its loudest 10 ms after a fall below 10%.
int onsets(const std::vector<float>& s) {
    const std::vector<double> env = envelope(s, 0.01);
    const double top = *std::max_element(env.begin(), env.end());
    int n = 0;
    bool quiet = true;
    for (double v : env) {
        if (quiet && v > 0.4 * top) ++n, quiet = false;
        if (v < 0.1 * top) quiet = true;
    }
    return n;
}

TEST(SoundCharacter, TheHeartbeatBeatsLubDubTwiceAlsoOnAPhone) {
    const std::vector<float> s = samples_of("hearthBeat");
    EXPECT_GE(onsets(s), 4) << "two beats of a lub and a dub each";
    EXPECT_GE(onsets(sfx::phone_speaker(s)), 4) << "the lub-dub is lost on a phone's speaker";
}

TEST(SoundCharacter, TheBearTrapSnapsAtOnceAndRingsLikeMetal) {
    const std::vector<float> s = samples_of("bearTrap");
    const auto peak_at = std::max_element(
        s.begin(), s.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
    EXPECT_LT(static_cast<double>(peak_at - s.begin()) / kSr, 0.02)
        << "the snap must be at the start";
    // 0.1 to 0.4 s after the snap the steel still rings in narrow peaks well above its floor.
    const sfx::BandFrames f = sfx::band_frames(s, 96, 0.05);
    std::vector<double> ring(96, 0.0);
    for (std::size_t k = 2; k < 8 && k < f.frames.size(); ++k)
        for (int b = 0; b < 96; ++b)
            ring[static_cast<std::size_t>(b)] += f.frames[k][static_cast<std::size_t>(b)] / 6;
    std::vector<double> sorted = ring;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_GT(sorted.back() - sorted[48], 25.0) << "no ringing resonances";
}

TEST(SoundCharacter, TheGuillotineWhooshesBeforeItThuds) {
    const sfx::BandFrames f = sfx::band_frames(samples_of("guillotine"), 32, 0.01);
    // Bands 0..5 are below about 110 Hz, bands 18..26 about 1.3 to 6 kHz.
    std::size_t thud = 0, whoosh = 0;
    double top_low = -1e9, top_high = -1e9;
    for (std::size_t k = 0; k < f.frames.size(); ++k) {
        const double low = band_energy(f.frames[k], 0, 6), high = band_energy(f.frames[k], 18, 26);
        if (low > top_low) top_low = low, thud = k;
        if (high > top_high) top_high = high, whoosh = k;
    }
    EXPECT_GT(thud, whoosh + 10) << "the low thud must come at least 0.1 s after the whoosh";
    EXPECT_LT(whoosh, 60u);
}

// Voiced sounds repeat their waveform at the pitch of the voice; noise and creaks do not.
double periodicity(const std::vector<float>& s) {
    const std::vector<double> env = envelope(s, 0.1);
    const std::size_t loudest =
        static_cast<std::size_t>(std::max_element(env.begin(), env.end()) - env.begin());
    const std::size_t a = loudest * 4410, n = 4410;
    double best = 0;
    for (std::size_t lag = 44; lag < 800; ++lag) {  // voices between 55 Hz and 1 kHz
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = a; i + lag < a + n && i + lag < s.size(); ++i) {
            xy += double(s[i]) * s[i + lag], xx += double(s[i]) * s[i],
                yy += double(s[i + lag]) * s[i + lag];
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

// How much of each moment's sound sits in its strongest third of an octave, averaged over the
// clip's louder moments: near 1 for a beep, well below for a creak's rough buzz.
double tonal_share(const std::vector<float>& s) {
    const sfx::BandFrames f = sfx::band_frames(s, 26, 0.02);
    std::vector<double> total;
    for (const auto& row : f.frames) total.push_back(band_energy(row, 0, 26));
    const double loudest = *std::max_element(total.begin(), total.end());
    double share = 0;
    int n = 0;
    for (std::size_t k = 0; k < f.frames.size(); ++k) {
        if (total[k] < loudest * 0.01) continue;
        double top = 0;
        for (double v : f.frames[k]) top = std::max(top, std::pow(10.0, v / 10));
        share += top / total[k], ++n;
    }
    return share / n;
}

TEST(SoundCharacter, TheHuntersVoiceIsVoicedAndCreaksAreNotBeeps) {
    for (const char* voice : {"scream", "taunt1", "taunt3", "chase", "monsterDie"})
        EXPECT_GT(periodicity(samples_of(voice)), 0.45) << voice << " does not sound voiced";
    for (const char* creak :
         {"door", "cabinet", "closetDoor", "caseCreak", "woodCreack", "gateOpen"})
        EXPECT_LT(tonal_share(samples_of(creak)), 0.75) << creak << " is close to a pure tone";
    EXPECT_GT(tonal_share(samples_of("cardAccess")), 0.75) << "the card reader beeps";
}

TEST(SoundCharacter, HunterStepsAreHeavierThanThePlayers) {
    // Heavier: more of the energy below 110 Hz, and a longer ring.
    auto low_share = [](const std::string& name) {
        const sfx::BandFrames f = sfx::band_frames(samples_of(name), 32, 0.01);
        double low = 0, all = 0;
        for (const auto& row : f.frames)
            low += band_energy(row, 0, 6), all += band_energy(row, 0, 32);
        return low / all;
    };
    double player = 0, hunter = 0;
    for (const char* p : {"playerStep1", "playerStep2", "playerStep3", "playerStep4"})
        player = std::max(player, low_share(p));
    hunter = 1;
    for (const char* h : {"hunterStep1", "hunterStep2", "hunterStep3"})
        hunter = std::min(hunter, low_share(h));
    EXPECT_GT(hunter, player);
}

// The figures of every generated sound, by name.
const std::map<std::string, sfx::Figures>& figures() {
    static const std::map<std::string, sfx::Figures> all = [] {
        std::map<std::string, sfx::Figures> out;
        for (const ManifestEntry& e : manifest_of("sound"))
            out[e.name.substr(4)] = sfx::measure(samples_of(e.name.substr(4)), e.use == "loop");
        return out;
    }();
    return all;
}

TEST(SoundMeasure, ReadsLoudnessPeaksOffsetAndThePhoneBandOfKnownSignals) {
    auto sine = [](double hz, double amplitude, double phase, double offset = 0) {
        std::vector<float> s(static_cast<std::size_t>(2 * kSr));
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<float>(
                offset +
                amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / kSr + phase));
        return s;
    };
    // A full-scale 1 kHz sine reads -3.0 LUFS; one at a tenth of full scale 20 LU less. The
    // silence round a one-shot takes a little off.
    const sfx::Figures tone = sfx::measure(sine(1000, 0.1, 0), false);
    EXPECT_NEAR(sfx::measure(sine(1000, 0.1, 0), true).integrated, -23.0, 0.2);
    EXPECT_LT(tone.integrated, -23.0);
    EXPECT_GT(tone.integrated, -24.0);
    EXPECT_NEAR(tone.phone_loss(), 0, 0.5) << "1 kHz plays on a phone";
    // At a quarter of the rate, 45 degrees off, every sample misses the crest by 3 dB.
    const sfx::Figures quarter = sfx::measure(sine(kSr / 4, 0.5, M_PI / 4), false);
    EXPECT_NEAR(quarter.true_peak_db, sfx::gain_to_db(0.5), 0.3);
    // 80 Hz is gone on a phone; an offset is read as such and not as a sound.
    EXPECT_GT(sfx::measure(sine(80, 0.5, 0), false).phone_loss(), 20);
    const sfx::Figures offset = sfx::measure(sine(1000, 0.1, 0, 0.02), false);
    EXPECT_NEAR(offset.dc, 0.02, 1e-4);
    EXPECT_NEAR(offset.low_share, 0, 0.01);
    EXPECT_NEAR(offset.centroid_hz, 1000, 30);
}

bool is_scare(const std::string& name) {
    return find_sound(name)->category == "scares";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

TEST(SoundMix, TheScaresAreTheLoudestMomentsOfTheGame) {
    for (const char* scare : {"scream", "tvJumpscare", "taunt1", "taunt3"})
        EXPECT_TRUE(is_scare(scare)) << scare;
    double quietest_scare = 0, quietest_scare_peak = 0, loudest_other = -200,
           loudest_other_peak = -200;
    std::string other, other_peak;
    std::vector<double> scares, effects;
    for (const auto& [name, f] : figures()) {
        if (is_scare(name)) {
            quietest_scare = std::min(quietest_scare, f.integrated);
            quietest_scare_peak = std::min(quietest_scare_peak, f.momentary_max);
            scares.push_back(f.integrated);
            continue;
        }
        if (find_sound(name)->category == "effects") effects.push_back(f.integrated);
        if (f.integrated > loudest_other) loudest_other = f.integrated, other = name;
        if (f.momentary_max > loudest_other_peak)
            loudest_other_peak = f.momentary_max, other_peak = name;
    }
    EXPECT_GT(quietest_scare, loudest_other) << other << " is as loud as a scare";
    EXPECT_GT(quietest_scare_peak, loudest_other_peak) << other_peak << " peaks as high as a scare";
    const double above = median(scares) - median(effects);
    EXPECT_GE(above, 3);
    EXPECT_LE(above, 6);
}

TEST(SoundMix, CuesThePlayerMustHearKeepTheirCharacterOnAPhone) {
    const char* cues[] = {
        "hunterStep1", "hunterStep2", "hunterStep3", "hearthBeat",       "DropItem",
        "door",        "closetDoor",  "garageDoor",  "carOpen",          "carClose",
        "cabinet",     "fridgeDoor",  "drawer",      "metalCabinetOpen", "metalCabinetClose",
        "gateOpen",    "bearTrap",    "taunt1",      "scream",           "taunt3",
        "chase",       "cough"};
    for (const char* cue : cues)
        EXPECT_LE(figures().at(cue).phone_loss(), 6.0) << cue << " loses too much on a phone";
}

TEST(SoundMix, TheHuntersStepsCarryOverThePlayersOnAPhone) {
    double player = -200, hunter = 0;
    for (const char* p : {"playerStep1", "playerStep2", "playerStep3", "playerStep4"})
        player = std::max(player, figures().at(p).phone);
    for (const char* h : {"hunterStep1", "hunterStep2", "hunterStep3"})
        hunter = std::min(hunter, figures().at(h).phone);
    EXPECT_GE(hunter, player + 3);
}

TEST(SoundCharacter, TheHouseAmbienceRepeatsNoEventAtAFixedPeriod) {
    // The loudness contour in 100 ms steps, round the loop: no lag but the loop's own brings
    // it back onto itself, so neither a groan nor a gust comes round on a beat.
    const std::vector<float> s = samples_of("houseAmbience");
    const double seconds = static_cast<double>(s.size()) / kSr;
    EXPECT_GE(seconds, 24) << "a short loop repeats its events every few seconds";
    std::vector<double> env = envelope(s, 0.1);
    const double mean =
        std::accumulate(env.begin(), env.end(), 0.0) / static_cast<double>(env.size());
    for (double& v : env) v -= mean;
    const std::size_t n = env.size();
    auto correlation = [&](std::size_t lag) {
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += env[i] * env[(i + lag) % n];
        return sum;
    };
    const double self = correlation(0);
    for (std::size_t lag = 20; lag + 20 <= n; ++lag)
        EXPECT_LT(correlation(lag) / self, 0.5) << "events repeat every " << lag / 10.0 << " s";
}

}  // namespace
}  // namespace ld::test
