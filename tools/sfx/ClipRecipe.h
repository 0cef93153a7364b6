#pragma once
// What a sound recipe says: the clip's use and length, the layers of sound events and the effects
// on the mix. Parsed from a `.sfx` file (see tools/README.md for the format).

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ld::sfx {

enum class Category { effects, voices, scares, footsteps, loops };
enum class Use { oneshot, cue, loop };
// How a swept value moves from its start to its end over the event: evenly, exponentially
// (even in pitch or frequency), most of the change early, or most of it late.
enum class Curve { lin, exp, fast, slow };

struct Sweep {
    double from = 0;
    double to = 0;
    Curve curve = Curve::lin;

    static Sweep constant(double v, Curve c = Curve::lin) { return {v, v, c}; }
    double at(double u) const;  // u in [0, 1]
};

enum class Wave { sine, triangle, saw, square, pulse, glottal, noise, dust, pluck };
enum class Noise { white, pink, brown, blue };

struct Envelope {
    double attack = 0.002;
    double hold = 0;
    double decay = 0;
    double sustain = 1;
    double release = 0.005;
    Curve curve = Curve::exp;
    double at(double t, double length) const;
};

struct FilterStage {
    enum Type { lowpass, highpass, bandpass, notch, peak };
    Type type = lowpass;
    Sweep freq = Sweep::constant(1000, Curve::exp);
    double q = 0.707;
    double gain_db = 0;  // peak filters only
};
struct FormantStage {
    std::vector<int> vowels;  // indices into the vowel table, morphed evenly over the event
    double size = 1;          // scales every formant: below 1 is a bigger throat
    double width = 1;         // scales the formant bandwidths
};
struct CombStage {
    Sweep freq = Sweep::constant(200, Curve::exp);  // the comb's fundamental
    double feedback = 0.7;
    double damp = 0.2;
};
struct ModesStage {
    std::vector<double> freqs;
    double decay = 0.5;    // ring time (to -60 dB) of the lowest mode, seconds
    double damping = 0.5;  // higher modes ring (f0 / f)^damping as long
};
struct DriveStage {
    double amount = 2;
};
struct CrushStage {
    int bits = 8;
    double rate = 8000;
};
struct ReverbStage {
    double size = 0.5;
    double damp = 0.4;
    double mix = 0.25;
    double predelay = 0.01;
};

using Stage = std::variant<FilterStage, FormantStage, CombStage, ModesStage, DriveStage, CrushStage,
                           ReverbStage>;

struct Repeat {
    int count = 1;
    double every = 0;
    double jitter = 0;  // random shift of each repeat's start, seconds
    double step = 0;    // semitones added per repeat
    double fade = 0;    // dB added per repeat
    double vary = 0;    // random pitch change per repeat, semitones
};

struct Layer {
    std::string name;
    int line = 0;
    double at = 0;
    std::optional<double> len;  // until the clip's end when absent

    Wave wave = Wave::sine;
    double width = 0.5;  // pulse
    Noise noise = Noise::white;
    double density = 100;  // dust impulses per second
    double bright = 0.5;   // pluck: 0 dull .. 1 bright

    Sweep pitch = Sweep::constant(440, Curve::exp);
    double vibrato_rate = 0, vibrato_depth = 0;  // Hz, semitones
    double jitter = 0;                           // per-cycle period change, fraction
    double drift = 0, drift_rate = 3;            // random wander, semitones and Hz
    double fm_ratio = 0;
    Sweep fm_index = Sweep::constant(0);
    double tremolo_rate = 0, tremolo_depth = 0;
    bool tremolo_random = false;

    Envelope env;
    std::vector<Stage> stages;
    double gain_db = 0;

    Repeat repeat;
    std::vector<std::optional<double>> notes;  // frequencies; empty = rest
    double note_step = 0.25, note_gate = 0.8;
    std::vector<double> chord;  // frequencies sounded together
};

struct ClipRecipe {
    std::string name;
    std::string file;
    Category category = Category::effects;
    Use use = Use::oneshot;
    double length = 1;
    unsigned long long seed = 0;
    double loudness_offset_db = 0;
    std::string loudness_reason;  // why the clip sits off its category's loudness
    std::vector<Stage> master;
    std::vector<Layer> layers;
};

const char* to_string(Category c);
const char* to_string(Use u);

// Reads a recipe; the clip's name is the file's stem. Throws recipe::Error.
ClipRecipe parse_clip(const std::string& text, const std::string& file);
ClipRecipe load_clip(const std::string& path);

}  // namespace ld::sfx
