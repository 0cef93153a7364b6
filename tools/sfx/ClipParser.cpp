// Parses `.sfx` recipes into ClipRecipe. One function per directive family; every value is range
// checked here so the synthesiser can trust what it gets.

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ClipRecipe.h"
#include "RecipeReader.h"

namespace ld::sfx {
namespace {

using recipe::Line;

// Caps frequencies written as numbers. Note names skip this check but stay inside it: they run
// from cb0, about 15.4 Hz, to b#9, about 16744 Hz.
constexpr double kMaxFreq = 20000;

// The order must match enum Curve, because curve() casts the position in this list straight to the
// enum.
const std::vector<std::string_view> kCurves = {"lin", "exp", "fast", "slow"};
// The position becomes the vowel index stored in FormantStage, so the order must match the rows of
// the table in FormantBank::vowel.
const std::vector<std::string_view> kVowels = {"a", "e", "i", "o", "u"};

// A frequency in Hz or a note name such as a4, c#3 or eb2.
std::optional<double> note_frequency(std::string_view w) {
    // Two characters are the least a note can have, a letter and an octave digit, and the check
    // lets w[0] and w[1] be read below.
    if (w.size() < 2 || w.size() > 4) return std::nullopt;
    // Semitones above c, since octave numbers change at c: a and b sit at 9 and 11, above the c of
    // the same octave.
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(w[0])));
    if (letter < 'a' || letter > 'g') return std::nullopt;
    int semi = kSemis[letter - 'a'];
    std::size_t i = 1;
    // A b in second place is a flat only when something follows it, so bb2 is b lowered by one, 11
    // - 1 = 10.
    if (w[i] == '#')
        semi += 1, ++i;
    else if (w[i] == 'b' && i + 1 < w.size())
        semi -= 1, ++i;
    // Exactly one octave digit must remain. The length is tested first, so for "c#" the test stops
    // before w[2] would be read past the end.
    if (i + 1 != w.size() || !std::isdigit(static_cast<unsigned char>(w[i]))) return std::nullopt;
    // MIDI numbering, where c4 is 60 and a4 is 12 * (4 + 1) + 9 = 69, which gives 440 Hz. Each 12
    // steps double the frequency.
    const int midi = 12 * (w[i] - '0' + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Only peeks at first, so a word that is not a note is still there for number() to read and range
// check. Plain numbers cannot be mistaken for notes, because a note starts with a letter.
double frequency(Line& l, std::string_view field) {
    const std::string_view w = l.peek();
    if (auto f = note_frequency(w)) {
        l.word(field);
        return *f;
    }
    return l.number(field, 1, kMaxFreq);
}

// A lone value gives a steady sweep with both ends equal. The curve starts as exponential, and
// callers that offer a curve option overwrite it after this returns.
Sweep frequency_sweep(Line& l, std::string_view field) {
    Sweep s;
    s.curve = Curve::exp;
    s.from = s.to = frequency(l, field);
    if (l.accept("->")) s.to = frequency(l, field);
    return s;
}

Curve curve(Line& l) {
    return static_cast<Curve>(l.choice("curve", kCurves));
}

// Reads one effect, for a layer or for the whole mix. The caller must have checked the keyword
// with is_stage, because whatever matches no branch is read as a reverb. The option handlers
// return false for a name that the stage does not have.
Stage parse_stage(Line& l) {
    const std::string& k = l.keyword();
    if (k == "filter") {
        FilterStage f;
        // The list is in the order of FilterStage::Type, as its index is cast to that type.
        f.type = static_cast<FilterStage::Type>(
            l.choice("type", {"lowpass", "highpass", "bandpass", "notch", "peak"}));
        f.freq = frequency_sweep(l, "freq");
        // These two types start from a narrower q than the struct's 0.707. It is set before the
        // options are read, so a q in the recipe still wins.
        if (f.type == FilterStage::bandpass || f.type == FilterStage::peak) f.q = 2;
        l.options([&](const std::string& n, Line& v) {
            if (n == "q")
                f.q = v.number("q", 0.1, 100);
            else if (n == "gain")
                f.gain_db = v.number("gain", -40, 40);
            else if (n == "curve")
                f.freq.curve = curve(v);
            else
                return false;
            return true;
        });
        return f;
    }
    if (k == "formant") {
        FormantStage f;
        // The first vowel is required and each "->" adds another, so "a -> o -> u" is stored as 0,
        // 3, 4.
        f.vowels.push_back(l.choice("vowel", kVowels));
        while (l.accept("->")) f.vowels.push_back(l.choice("vowel", kVowels));
        l.options([&](const std::string& n, Line& v) {
            if (n == "size")
                f.size = v.number("size", 0.3, 3);
            else if (n == "width")
                f.width = v.number("width", 0.2, 5);
            else
                return false;
            return true;
        });
        return f;
    }
    if (k == "comb") {
        CombStage c;
        c.freq = frequency_sweep(l, "freq");
        l.options([&](const std::string& n, Line& v) {
            // The size of the feedback stays below 1 because Comb::process sends the output round
            // its loop again and again, and at 1 or more the loop would not die away. Negative
            // values are allowed.
            if (n == "feedback")
                c.feedback = v.number("feedback", -0.995, 0.995);
            else if (n == "damp")
                c.damp = v.number("damp", 0, 1);
            else if (n == "curve")
                c.freq.curve = curve(v);
            else
                return false;
            return true;
        });
        return c;
    }
    if (k == "modes") {
        ModesStage m;
        // Frequencies run until a word that starts with a letter, which is taken as the first
        // option name. The done() test comes first so that peek() has a word to look at.
        while (!l.done() && !std::isalpha(static_cast<unsigned char>(l.peek()[0])))
            m.freqs.push_back(l.number("freq", 1, kMaxFreq));
        // ModeBank::set takes freqs.front() as its reference, so an empty list must not get
        // through.
        if (m.freqs.empty()) l.fail("freq", "modes needs at least one frequency");
        l.options([&](const std::string& n, Line& v) {
            if (n == "decay")
                m.decay = v.number("decay", 0.001, 20);
            else if (n == "damping")
                m.damping = v.number("damping", 0, 4);
            else
                return false;
            return true;
        });
        return m;
    }
    if (k == "drive") {
        DriveStage d;
        d.amount = l.number("amount", 0.1, 100);
        l.end();
        return d;
    }
    if (k == "crush") {
        CrushStage c;
        c.bits = l.integer("bits", 1, 16);
        l.options([&](const std::string& n, Line& v) {
            if (n == "rate")
                c.rate = v.number("rate", 100, 44100);
            else
                return false;
            return true;
        });
        return c;
    }
    // Reverb is the one stage keyword left at this point.
    ReverbStage r;
    l.options([&](const std::string& n, Line& v) {
        // With size at most 1, the feedback that Reverb derives, 0.7 + 0.28 * size, stays at or
        // below 0.98 and the tail fades.
        if (n == "size")
            r.size = v.number("size", 0, 1);
        else if (n == "damp")
            r.damp = v.number("damp", 0, 1);
        else if (n == "mix")
            r.mix = v.number("mix", 0, 1);
        else if (n == "predelay")
            r.predelay = v.number("predelay", 0, 0.5);
        else
            return false;
        return true;
    });
    return r;
}

// Must name the same keywords that parse_stage handles. A name added here without a branch there
// would be read as a reverb.
bool is_stage(const std::string& k) {
    return k == "filter" || k == "formant" || k == "comb" || k == "modes" || k == "drive" ||
           k == "crush" || k == "reverb";
}

void parse_source(Line& l, Layer& y) {
    // The words follow the order of enum Wave, since the index is cast to it.
    y.wave = static_cast<Wave>(l.choice("wave", {"sine", "triangle", "saw", "square", "pulse",
                                                 "glottal", "noise", "dust", "pluck"}));
    // The colour may be left out, which keeps the default white. A following "width" is left to
    // the options, which take it for pulse alone.
    if (y.wave == Wave::noise && !l.done() && l.peek() != "width")
        y.noise = static_cast<Noise>(l.choice("colour", {"white", "pink", "brown", "blue"}));
    l.options([&](const std::string& n, Line& v) {
        // Each option is tied to its wave, so density on a saw is refused rather than silently
        // ignored.
        if (n == "width" && y.wave == Wave::pulse)
            y.width = v.number("width", 0.01, 0.99);
        else if (n == "density" && y.wave == Wave::dust)
            y.density = v.number("density", 0.1, 20000);
        else if (n == "bright" && y.wave == Wave::pluck)
            y.bright = v.number("bright", 0, 1);
        else
            return false;
        return true;
    });
}

// Writes only the fields the line names, so the others keep their defaults or what an earlier env
// line set. The times are not compared with the event's length here; Envelope::at cuts off what
// does not fit.
void parse_envelope(Line& l, Envelope& e) {
    l.options([&](const std::string& n, Line& v) {
        if (n == "attack")
            e.attack = v.number("attack", 0, 30);
        else if (n == "hold")
            e.hold = v.number("hold", 0, 30);
        else if (n == "decay")
            e.decay = v.number("decay", 0, 30);
        else if (n == "sustain")
            e.sustain = v.number("sustain", 0, 1);
        else if (n == "release")
            e.release = v.number("release", 0, 30);
        else if (n == "curve")
            e.curve = curve(v);
        else
            return false;
        return true;
    });
}

// The count is required and comes first. Step and fade may be negative, to fall in pitch or level,
// while jitter and vary are random amounts and start at 0.
void parse_repeat(Line& l, Repeat& r) {
    r.count = l.integer("count", 1, 500);
    l.options([&](const std::string& n, Line& v) {
        if (n == "every")
            r.every = v.number("every", 0, 30);
        else if (n == "jitter")
            r.jitter = v.number("jitter", 0, 5);
        else if (n == "step")
            r.step = v.number("step", -48, 48);
        else if (n == "fade")
            r.fade = v.number("fade", -60, 12);
        else if (n == "vary")
            r.vary = v.number("vary", 0, 24);
        else
            return false;
        return true;
    });
}

// Returns false if the keyword is not a layer directive.
bool parse_layer_line(Line& l, Layer& y, const ClipRecipe& clip) {
    const std::string& k = l.keyword();
    if (k == "at") {
        y.at = l.number("at", 0, clip.length);
        // Rules out the top of the range just read, since a layer starting exactly at the end
        // would have no time left to sound.
        if (y.at >= clip.length) l.fail("at", "the layer starts at or after the clip's end");
        l.end();
    } else if (k == "len") {
        // Not compared with the clip's length here, so a len may reach past the clip's end.
        y.len = l.number("len", 0.001, 60);
        l.end();
    } else if (k == "source") {
        parse_source(l, y);
    } else if (k == "pitch") {
        y.pitch = frequency_sweep(l, "pitch");
        l.options([&](const std::string& n, Line& v) {
            if (n != "curve") return false;
            y.pitch.curve = curve(v);
            return true;
        });
    } else if (k == "vibrato") {
        y.vibrato_rate = l.number("rate", 0, 100);
        y.vibrato_depth = l.number("depth", 0, 24);
        l.end();
    } else if (k == "jitter") {
        // Staying below 1 means that a period shortened by this fraction is still longer than
        // zero.
        y.jitter = l.number("jitter", 0, 0.9);
        l.end();
    } else if (k == "drift") {
        y.drift = l.number("drift", 0, 48);
        l.options([&](const std::string& n, Line& v) {
            if (n != "rate") return false;
            y.drift_rate = v.number("rate", 0.01, 200);
            return true;
        });
    } else if (k == "fm") {
        y.fm_ratio = l.number("ratio", 0.01, 32);
        // A single number gives no second value, so the index then holds steady. The curve is
        // linear because an index may be 0, and an exponential curve needs both ends above 0.
        const auto [from, to] = l.sweep("index", 0, 50);
        y.fm_index = {from, to.value_or(from), Curve::lin};
        l.end();
    } else if (k == "tremolo") {
        y.tremolo_rate = l.number("rate", 0.01, 500);
        y.tremolo_depth = l.number("depth", 0, 1);
        // The word is optional, and a later tremolo line without it switches the random mode off
        // again.
        y.tremolo_random = l.accept("random");
        l.end();
    } else if (k == "env") {
        parse_envelope(l, y.env);
    } else if (k == "gain") {
        y.gain_db = l.number("gain", -60, 24);
        l.end();
    } else if (k == "repeat") {
        parse_repeat(l, y.repeat);
    } else if (k == "rhythm") {
        l.options([&](const std::string& n, Line& v) {
            if (n == "step")
                y.note_step = v.number("step", 0.01, 10);
            else if (n == "gate")
                y.note_gate = v.number("gate", 0.05, 4);
            else
                return false;
            return true;
        });
    } else if (k == "notes" || k == "chord") {
        // Both directives share this loop: notes are stored as optionals so that a rest has a
        // place in the sequence, chord tones as plain frequencies. Further lines of the same kind
        // append.
        auto& out = y.notes;
        if (l.done()) l.fail("note", k + " needs at least one note");
        while (!l.done()) {
            const std::string w = l.word("note");
            const std::optional<double> f = note_frequency(w);
            // A "-" adds an empty optional, which is a rest. In a chord the same word falls
            // through to the error below.
            if (k == "notes" && w == "-")
                out.emplace_back();
            else if (!f)
                l.fail("note", "'" + w + "' is not a note such as c4, f#3 or bb2");
            else if (k == "notes")
                out.emplace_back(f);
            else
                y.chord.push_back(*f);
        }
        // Looks at the whole layer instead of this line, so the clash is found whichever directive
        // came first.
        if (!y.notes.empty() && !y.chord.empty())
            l.fail(k, "a layer has either notes or a chord, not both");
    } else if (is_stage(k)) {
        // Stages are kept in the order of their lines.
        y.stages.push_back(parse_stage(l));
    } else {
        return false;
    }
    return true;
}

// Handles the lines before the first layer and returns false for an unknown keyword. The two flags
// are needed because category and length have defaults in ClipRecipe, so the values alone cannot
// show that a line was absent.
bool parse_clip_line(Line& l, ClipRecipe& c, bool& has_category, bool& has_length) {
    const std::string& k = l.keyword();
    if (k == "category") {
        // Same order as enum Category, whose value comes from the index.
        c.category = static_cast<Category>(
            l.choice("category", {"effects", "voices", "scares", "footsteps", "loops"}));
        has_category = true;
        l.end();
    } else if (k == "use") {
        c.use = static_cast<Use>(l.choice("use", {"oneshot", "cue", "loop"}));
        l.end();
    } else if (k == "length") {
        c.length = l.number("length", 0.02, 30);
        has_length = true;
        l.end();
    } else if (k == "seed") {
        // Replaces the seed that parse_clip derived from the clip's name. The limit, 1073741824,
        // fits a 32-bit int.
        c.seed = static_cast<unsigned long long>(l.integer("seed", 0, 1 << 30));
        l.end();
    } else if (k == "loudness") {
        c.loudness_offset_db = l.number("loudness", -12, 6);
        l.end();
        // A clip off its category's level is a choice someone must be able to read.
        if (l.comment().empty())
            l.fail("loudness",
                   "say why the clip sits off its category's loudness, in a comment "
                   "on the same line");
        c.loudness_reason = l.comment();
    } else if (is_stage(k)) {
        // A stage placed before the first layer acts on the whole mix; the same line after a layer
        // belongs to that layer.
        c.master.push_back(parse_stage(l));
    } else {
        return false;
    }
    return true;
}

}  // namespace

ClipRecipe parse_clip(const std::string& text, const std::string& file) {
    ClipRecipe c;
    c.file = file;
    c.name = std::filesystem::path(file).stem().string();
    // The default seed depends only on the name, so clips with different names normally differ
    // while a rebuild repeats itself. Renaming a file changes its seed unless the recipe sets one.
    c.seed = recipe::hash_name(c.name);
    bool has_category = false, has_length = false;
    std::vector<Line> lines = recipe::read_lines(text, file);
    for (Line& l : lines) {
        if (l.keyword() == "layer") {
            // The at directive is checked against the clip's length, which therefore has to be
            // known by now.
            if (!has_length) l.fail("length", "the clip's length must come before its layers");
            Layer y;
            y.name = l.word("name");
            y.line = l.number();
            l.end();
            c.layers.push_back(std::move(y));
            continue;
        }
        // The first layer line ends the clip settings for good. From then on lines go to the
        // newest layer, so a seed line after it is reported as an unknown layer setting.
        if (c.layers.empty()) {
            if (!parse_clip_line(l, c, has_category, has_length))
                l.fail(l.keyword(), "unknown clip setting '" + l.keyword() + "'");
        } else if (!parse_layer_line(l, c.layers.back(), c)) {
            l.fail(l.keyword(), "unknown layer setting '" + l.keyword() + "'");
        }
    }
    const int last = lines.empty() ? 1 : lines.back().number();
    if (!has_category) throw recipe::Error(file, last, "category", "the recipe names no category");
    if (!has_length) throw recipe::Error(file, last, "length", "the recipe gives no length");
    if (c.layers.empty()) throw recipe::Error(file, last, "layer", "the recipe has no layer");
    // Fails both ways round: loops without use loop, and use loop in another category. As use
    // defaults to oneshot, a recipe in loops has to state it.
    if ((c.category == Category::loops) != (c.use == Use::loop))
        throw recipe::Error(file, last, "use",
                            "a clip is a loop exactly when its category is loops");
    return c;
}

ClipRecipe load_clip(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw recipe::Error(path, 0, "", "cannot open the recipe");
    std::ostringstream s;
    s << in.rdbuf();
    return parse_clip(s.str(), path);
}

// Gives back the words that the category directive accepts, so the two lists must change together.
const char* to_string(Category c) {
    switch (c) {
        case Category::effects:
            return "effects";
        case Category::voices:
            return "voices";
        case Category::scares:
            return "scares";
        case Category::footsteps:
            return "footsteps";
        case Category::loops:
            return "loops";
    }
    return "";
}

const char* to_string(Use u) {
    switch (u) {
        case Use::oneshot:
            return "oneshot";
        case Use::cue:
            return "cue";
        case Use::loop:
            return "loop";
    }
    return "";
}

double Sweep::at(double u) const {
    // Equal ends skip the arithmetic, so a constant comes back exactly.
    if (from == to) return from;
    // Positions outside the event hold the nearest end value instead of running on past it.
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    switch (curve) {
        case Curve::lin:
            return from + (to - from) * u;
        case Curve::exp:
            // Equal steps of u multiply by equal ratios: from 100 to 400 the middle is 100 * 4^0.5
            // = 200, where a straight line gives 250. If either end is zero or negative the ratio
            // is no use, and the straight line below takes over.
            if (from > 0 && to > 0) return from * std::pow(to / from, u);
            return from + (to - from) * u;
        // At u = 0.5 this curve has covered 1 - 0.25 = 0.75 of the way, and slow only 0.25.
        case Curve::fast:
            return from + (to - from) * (1 - (1 - u) * (1 - u));
        case Curve::slow:
            return from + (to - from) * u * u;
    }
    return from;
}

double Envelope::at(double t, double length) const {
    // Silent outside the event, and at every t when the length is zero or less.
    if (t < 0 || t >= length) return 0;
    double v;
    // The strict comparisons skip stages of zero length, so neither division below can have a zero
    // divisor.
    if (t < attack) {
        v = t / attack;
    } else if (t < attack + hold) {
        v = 1;
    } else if (t < attack + hold + decay) {
        const double x = (t - attack - hold) / decay;
        // The exponential fall is shifted and rescaled to run exactly from 1 to 0, so it meets the
        // sustain level without a jump. Halfway, k is about 0.076; with sustain 0.5 the level is
        // then about 0.538. Every other curve falls in a straight line.
        const double k = curve == Curve::exp
                             ? (std::exp(-5 * x) - std::exp(-5.0)) / (1 - std::exp(-5.0))
                             : 1 - x;
        v = sustain + (1 - sustain) * k;
    } else {
        v = sustain;
    }
    // The release lies inside the length and scales whatever stage is running: with length 1 and
    // release 0.2, t = 0.9 gives half the level. A release longer than the event lowers it from
    // its first moment.
    if (release > 0 && t > length - release) v *= (length - t) / release;
    return v;
}

}  // namespace ld::sfx
