/*
 * Builds a clip by expanding each layer into timed events, running every event through its own
 * oscillator and stage chain, and adding the results into one buffer of doubles. That buffer then
 * passes the clip's master chain, is narrowed to float in render and is levelled in synthesise.
 * Random values come from seeds derived from the clip seed, the layer index and the order of
 * events, so the order of draws is part of the sound: adding, removing or moving one changes what
 * a recipe renders to.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "Dsp.h"
#include "Loudness.h"
#include "Rng.h"
#include "Wav.h"

namespace ld::sfx {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSr = kSampleRate;
constexpr int kControlStep = 16;   // samples between updates of swept coefficients
constexpr double kRingTime = 2.5;  // how long an event may ring on past its end
constexpr double kLoopTail = 3.0;  // events of a loop render this far past its end, then wrap
constexpr double kOffsetCutHz = 5;

// Frequency ratio of an interval in semitones: 12 gives 2, -12 gives 0.5.
double semis(double s) {
    return std::pow(2.0, s / 12);
}
// Amplitude ratio, not power: 20 dB gives 10, -6 dB about 0.5.
double db(double d) {
    return std::pow(10.0, d / 20);
}

// One sounding of a layer: a repeat, a note or a chord tone.
struct Event {
    // start and length are in seconds, pitch is a factor on the layer's own pitch, and gain is
    // linear.
    double start = 0, length = 0, pitch = 1, gain = 1;
    std::uint64_t seed = 0;
};

// A smoothed random value in [-1, 1] that moves to a new target `rate` times a second.
class Wander {
public:
    // Draws two values at once, so building a Wander moves the shared generator on even if next()
    // is never called.
    Wander(Rng& rng, double rate)
        : rng_(rng), step_(rate / kSr), a_(rng.signed_unit()), b_(rng.signed_unit()) {}
    double next() {
        pos_ += step_;
        // The old target becomes the new starting point, so the curve has no jump. Taking off a
        // single 1 is enough while the rate stays below the sample rate.
        if (pos_ >= 1) pos_ -= 1, a_ = b_, b_ = rng_.signed_unit();
        // Smoothstep, flat at both ends: 0.5 stays 0.5, 0.25 becomes 0.15625.
        const double s = pos_ * pos_ * (3 - 2 * pos_);
        return a_ + (b_ - a_) * s;
    }

private:
    Rng& rng_;
    double step_, pos_ = 0, a_, b_;
};

// p is the phase in [0, 1) and dt its step per sample; the result is non-zero only within one step
// of the wrap. With dt 0.01, p 0.995 gives 0.25 and p 0.005 gives -0.25. Added it softens a jump
// up, subtracted a jump down.
double poly_blep(double p, double dt) {  // softens the jumps of saw and square
    if (dt <= 0) return 0;
    if (p < dt) {
        const double x = p / dt;
        return x + x - x * x - 1;
    }
    if (p > 1 - dt) {
        const double x = (p - 1) / dt;
        return x * x + x + x + 1;
    }
    return 0;
}

double glottal(double p) {
    // The slope of a glottal pulse: the throat opens over 40% of the period and snaps shut over
    // 16%.
    constexpr double open = 0.4, close = 0.16;
    // The constant factors come to 0.4, so the opening hump peaks at 0.4 while the closing reaches
    // -1. Both areas are 0.32 / pi, so the pulse has no offset; changing open or close keeps that
    // balance because the factor follows them.
    if (p < open) return 0.5 * kPi / open * std::sin(kPi * p / open) / (kPi / (2 * close));
    if (p < open + close) return -std::sin(kPi * (p - open) / (2 * close));
    return 0;
}

// The runtime state of one stage of a chain.
class StageRunner {
public:
    // Keeps a reference to the stage, which must outlive the runner. Only reverb and modes are set
    // up here; filters and formants wait for the first sample because their coefficients depend on
    // u.
    StageRunner(const Stage& stage, double pitch) : stage_(stage), pitch_(pitch) {
        if (auto* r = std::get_if<ReverbStage>(&stage_))
            reverb_ = std::make_unique<Reverb>(r->size, r->damp, r->predelay);
        if (auto* m = std::get_if<ModesStage>(&stage_))
            modes_.set(m->freqs, pitch_, m->decay, m->damping);
    }

    // `u` is the position in the event (0 at its start, 1 at its end); coefficients of swept
    // values are refreshed when `control` is set.
    double process(double x, double u, bool control) {
        // The variant's type picks the run() overload. A runner has room for each kind of state
        // but uses only that of its own stage.
        return std::visit([&](const auto& s) { return run(s, x, u, control); }, stage_);
    }

private:
    double run(const FilterStage& f, double x, double u, bool control) {
        if (control || !ready_) {
            // The cast carries the filter type over by number, so the two sets of types must agree
            // value for value. The frequency is not scaled by the event's pitch, unlike that of
            // the comb and the modes.
            biquad_.set(static_cast<Biquad::Type>(f.type), f.freq.at(u), f.q, f.gain_db);
            ready_ = true;
        }
        return biquad_.process(x);
    }
    double run(const FormantStage& f, double x, double u, bool control) {
        if (control || !ready_) {
            // Spreads the vowels evenly over the event: with three, u 0.25 gives pos 0.5, halfway
            // between the first and the second. At u 1 both i and j are the last vowel. The list
            // must not be empty, or size() - 1 would wrap round.
            const double pos = u * static_cast<double>(f.vowels.size() - 1);
            const auto i = std::min(static_cast<std::size_t>(pos), f.vowels.size() - 1);
            const std::size_t j = std::min(i + 1, f.vowels.size() - 1);
            const double k = pos - static_cast<double>(i);
            const FormantBank::Vowel& a = FormantBank::vowel(f.vowels[i]);
            const FormantBank::Vowel& b = FormantBank::vowel(f.vowels[j]);
            FormantBank::Vowel v;
            for (int n = 0; n < FormantBank::kFormants; ++n) {
                v.freq[n] = a.freq[n] + (b.freq[n] - a.freq[n]) * k;
                v.gain_db[n] = a.gain_db[n] + (b.gain_db[n] - a.gain_db[n]) * k;
                v.width[n] = a.width[n] + (b.width[n] - a.width[n]) * k;
            }
            formants_.set(v, f.size, f.width);
            ready_ = true;
        }
        return formants_.process(x);
    }
    double run(const CombStage& c, double x, double u, bool) {
        // Follows its sweep at every sample, not just at control steps, and moves with the event's
        // pitch.
        return comb_.process(x, c.freq.at(u) * pitch_, c.feedback, c.damp);
    }
    double run(const ModesStage&, double x, double, bool) { return modes_.process(x); }
    // tanh bounds the output to -1..1 however large the amount.
    double run(const DriveStage& d, double x, double, bool) { return std::tanh(x * d.amount); }
    double run(const CrushStage& c, double x, double, bool) {
        // Starting at 1 makes the first call take a sample at once. At a rate of 11025 the phase
        // moves 0.25 a call, so a new value is then taken every fourth sample.
        hold_phase_ += c.rate / kSr;
        if (hold_phase_ >= 1) {
            hold_phase_ -= 1;
            // With 3 bits levels is 4, so the steps are 0.25 wide and 0.3 becomes 0.25.
            const double levels = std::pow(2.0, c.bits - 1);
            held_ = std::round(std::clamp(x, -1.0, 1.0) * levels) / levels;
        }
        return held_;
    }
    double run(const ReverbStage& r, double x, double, bool) {
        return x * (1 - r.mix) + reverb_->process(x) * r.mix;
    }

    const Stage& stage_;
    double pitch_;
    bool ready_ = false;
    Biquad biquad_;
    FormantBank formants_;
    Comb comb_;
    ModeBank modes_;
    std::unique_ptr<Reverb> reverb_;
    double hold_phase_ = 1, held_ = 0;
};

// Makes the raw excitation of one event: the wave at its pitch with vibrato, wander, jitter,
// phase modulation, tremolo and the envelope.
class Oscillator {
public:
    // Holds references to the layer, the event and the generator, so all three must outlive it.
    // noise_, drift_ and tremolo_ are set up in the order of their declaration, then the string
    // and the phase; swapping the declarations would hand them other draws.
    Oscillator(const Layer& y, const Event& e, Rng& rng)
        : y_(y),
          e_(e),
          rng_(rng),
          noise_(rng),
          drift_(rng, y.drift_rate),
          tremolo_(rng, std::max(y.tremolo_rate, 0.01)) {
        if (y.wave == Wave::pluck) {
            // The string is one period long, at least two samples: 441 Hz gives 100. Its length is
            // fixed here, so a pluck does not follow pitch sweeps, vibrato or drift.
            const auto n = static_cast<std::size_t>(std::max(2.0, kSr / (y.pitch.from * e.pitch)));
            string_.resize(n);
            double lp = 0;
            for (double& s : string_) {
                // A one-pole low-pass over noise: the lower bright is, the more of the last value
                // stays, up to 0.7 of it.
                lp = lp * (1 - y.bright) * 0.7 + rng.signed_unit();
                s = lp * 0.5;
            }
        }
        phase_ = rng.uniform();
    }

    double next(double t) {
        const double u = t / e_.length;
        const double env = y_.env.at(t, e_.length);
        double f = y_.pitch.at(u) * e_.pitch * cycle_jitter_;
        if (y_.vibrato_depth > 0)
            f *= semis(y_.vibrato_depth * std::sin(2 * kPi * y_.vibrato_rate * t));
        if (y_.drift > 0) f *= semis(y_.drift * drift_.next());
        // The cap at half a cycle per sample keeps the two correction zones of poly_blep from
        // overlapping.
        const double dt = std::min(f / kSr, 0.5);

        double pm = 0;
        if (y_.fm_ratio > 0) {
            // The index is in radians and is turned into cycles here: an index of 2 swings the
            // phase by about 0.32 of a cycle. The modulator advances by the carrier's own dt, so
            // their ratio holds through vibrato and drift.
            pm = y_.fm_index.at(u) * std::sin(2 * kPi * mod_phase_) / (2 * kPi);
            mod_phase_ += dt * y_.fm_ratio;
            mod_phase_ -= std::floor(mod_phase_);
        }
        // Only the reading point moves; phase_ itself is untouched, so modulation does not add up
        // over time. pm can be negative, hence the wrap.
        double p = phase_ + pm;
        p -= std::floor(p);

        double v = 0;
        switch (y_.wave) {
            case Wave::sine:
                v = std::sin(2 * kPi * p);
                break;
            case Wave::triangle:
                v = 4 * std::abs(p - 0.5) - 1;
                break;
            case Wave::saw:
                v = 2 * p - 1 - poly_blep(p, dt);
                break;
            case Wave::square: {
                // q is the phase counted from the falling edge at p 0.5, so each of the two jumps
                // gets its own correction.
                double q = p + 0.5;
                q -= std::floor(q);
                v = (p < 0.5 ? 1 : -1) + poly_blep(p, dt) - poly_blep(q, dt);
                break;
            }
            case Wave::pulse: {
                // q wraps to 0 as p reaches the width, which puts the second correction on the
                // falling edge. A width of 0.25 gives levels of 1.5 and -0.5, averaging zero.
                double q = p + 1 - y_.width;
                q -= std::floor(q);
                // Less its mean, 2w - 1: a narrow pulse is mostly offset, which the envelope would
                // turn into a thump below anything a speaker plays.
                v = (p < y_.width ? 1 : -1) + poly_blep(p, dt) - poly_blep(q, dt) -
                    (2 * y_.width - 1);
                break;
            }
            case Wave::glottal:
                v = glottal(p);
                break;
            case Wave::noise:
                switch (y_.noise) {
                    case Noise::white:
                        v = noise_.white();
                        break;
                    case Noise::pink:
                        v = noise_.pink();
                        break;
                    case Noise::brown:
                        v = noise_.brown();
                        break;
                    case Noise::blue:
                        v = noise_.blue();
                        break;
                }
                break;
            case Wave::dust:
                // density is the mean number of clicks a second: 441 gives each sample a chance of
                // 0.01.
                v = rng_.uniform() < y_.density / kSr ? rng_.signed_unit() : 0;
                break;
            case Wave::pluck: {
                const std::size_t n = string_.size();
                // Plays the sample at pos_ and puts back a copy blended with its neighbour, so
                // high partials die away first. The blend is even at bright 0 and 5% at bright 1;
                // the factor 0.997 makes the string fade in either case.
                const double s = string_[pos_];
                const double prev = string_[(pos_ + n - 1) % n];
                const double smooth = 0.5 - 0.45 * y_.bright;
                string_[pos_] = 0.997 * ((1 - smooth) * s + smooth * prev);
                pos_ = (pos_ + 1) % n;
                v = s;
                break;
            }
        }

        phase_ += dt;
        if (phase_ >= 1) {
            phase_ -= std::floor(phase_);
            // A new factor is drawn only as a cycle ends, so jitter varies the length of whole
            // periods and does not roughen the wave inside one.
            if (y_.jitter > 0) cycle_jitter_ = 1 + y_.jitter * rng_.signed_unit();
        }
        if (y_.tremolo_depth > 0) {
            // m lies in 0..1, so the gain moves between 1 and 1 - depth and never boosts.
            const double m = y_.tremolo_random
                                 ? 0.5 + 0.5 * tremolo_.next()
                                 : 0.5 + 0.5 * std::sin(2 * kPi * y_.tremolo_rate * t);
            v *= 1 - y_.tremolo_depth * m;
        }
        return v * env;
    }

private:
    const Layer& y_;
    const Event& e_;
    Rng& rng_;
    NoiseSource noise_;
    Wander drift_, tremolo_;
    double phase_ = 0, mod_phase_ = 0, cycle_jitter_ = 1;
    std::vector<double> string_;
    std::size_t pos_ = 0;
};

// Builds the tones of one pass, then copies them for each repeat. Notes take precedence over a
// chord. The tones of one repeat share their shift and pitch change, but each event gets its own
// seed.
std::vector<Event> expand(const Layer& y, double clip_length, std::uint64_t seed) {
    Rng rng(seed);
    const double base_len = y.len.value_or(clip_length - y.at);
    std::vector<Event> tones;  // before repeats: the notes, the chord or one plain event
    if (!y.notes.empty()) {
        for (std::size_t i = 0; i < y.notes.size(); ++i) {
            // An empty slot is a rest: it uses up its step without an event. With a step of 0.5
            // and a gate of 0.8, slot 2 starts 1.0 s after y.at and lasts 0.4 s unless len is set.
            if (!y.notes[i]) continue;
            tones.push_back({y.at + static_cast<double>(i) * y.note_step,
                             y.len.value_or(y.note_step * y.note_gate), *y.notes[i] / y.pitch.from,
                             1, 0});
        }
    } else if (!y.chord.empty()) {
        for (double f : y.chord) tones.push_back({y.at, base_len, f / y.pitch.from, 1, 0});
    } else {
        tones.push_back({y.at, base_len, 1, 1, 0});
    }
    std::vector<Event> events;
    for (int k = 0; k < y.repeat.count; ++k) {
        // The first sounding keeps its exact time, though its pitch still varies.
        const double shift = k * y.repeat.every + (k > 0 ? y.repeat.jitter * rng.signed_unit() : 0);
        const double pitch = semis(k * y.repeat.step + y.repeat.vary * rng.signed_unit());
        for (Event e : tones) {
            // Jitter could push an early event below zero, and render_event turns the start into
            // an unsigned index.
            e.start = std::max(0.0, e.start + shift);
            e.pitch *= pitch;
            e.gain = db(y.gain_db + k * y.repeat.fade);
            e.seed = rng.next();
            events.push_back(e);
        }
    }
    return events;
}

// Adds one event into `out`, which starts at time 0. Stops early once the event has ended and
// its ringing has died away.
void render_event(const Layer& y, const Event& e, std::vector<double>& out) {
    Rng rng(e.seed);
    Oscillator osc(y, e, rng);
    std::vector<StageRunner> chain;
    chain.reserve(y.stages.size());
    for (const Stage& s : y.stages) chain.emplace_back(s, e.pitch);

    const auto first = static_cast<std::size_t>(e.start * kSr);
    // The buffer's end cuts the ringing too. An event starting past it gives last <= first and
    // renders nothing.
    const std::size_t last =
        std::min(out.size(), first + static_cast<std::size_t>((e.length + kRingTime) * kSr));
    const auto end_of_source = first + static_cast<std::size_t>(e.length * kSr);
    int quiet = 0;
    for (std::size_t i = first, n = 0; i < last; ++i, ++n) {
        const double t = static_cast<double>(n) / kSr;
        const bool control = n % kControlStep == 0;
        // After its length the source is silent, but the chain keeps running with u held at 1, so
        // filters and reverb ring out.
        double x = i < end_of_source ? osc.next(t) : 0.0;
        const double u = std::min(1.0, t / e.length);
        for (StageRunner& s : chain) x = s.process(x, u, control);
        x *= e.gain;
        out[i] += x;
        if (i >= end_of_source) {
            // The run of quiet samples must be unbroken, about 93 ms; one louder sample starts the
            // count again.
            quiet = std::abs(x) < 1e-6 ? quiet + 1 : 0;
            if (quiet > 4096) break;
        }
    }
}

void run_chain(const std::vector<Stage>& stages, std::vector<double>& buf, double length_samples) {
    std::vector<StageRunner> chain;
    chain.reserve(stages.size());
    for (const Stage& s : stages) chain.emplace_back(s, 1.0);
    for (std::size_t i = 0; i < buf.size(); ++i) {
        // u restarts every length_samples, so on a loop's second pass the swept stages retrace the
        // first.
        const double u = std::fmod(static_cast<double>(i), length_samples) / length_samples;
        const bool control = i % kControlStep == 0;
        double x = buf[i];
        for (StageRunner& s : chain) x = s.process(x, u, control);
        buf[i] = x;
    }
}

// A first-order blocker a few hertz low: takes the offset and the drift below hearing out of a
// one-shot, leaves the lowest note of a heartbeat alone.
void remove_offset(std::vector<double>& buf) {
    // r is about 0.9993. A constant input contributes nothing through v - x1, and what is left in
    // y1 decays with a time constant of about 32 ms.
    const double r = std::exp(-2 * kPi * kOffsetCutHz / kSr);
    double x1 = 0, y1 = 0;
    for (double& v : buf) {
        const double y = v - x1 + r * y1;
        // x1 has to take the input before v, a reference into the buffer, is overwritten.
        x1 = v, y1 = y, v = y;
    }
}

// True for a layer that sounds unbroken from start to end; a chord still counts. Other layers have
// their tails wrapped instead of cross-faded.
bool fills_loop(const Layer& y) {
    return y.at == 0 && !y.len && y.notes.empty() && y.repeat.count == 1;
}

}  // namespace

std::vector<float> render(const ClipRecipe& clip) {
    const bool loop = clip.use == Use::loop;
    const auto n = static_cast<std::size_t>(std::lround(clip.length * kSr));
    std::vector<double> mix(n, 0.0);

    for (std::size_t li = 0; li < clip.layers.size(); ++li) {
        const Layer& y = clip.layers[li];
        // A quarter of the clip, at most one second: a 2 s loop fades over 0.5 s, a 10 s loop over
        // 1 s.
        const std::size_t fade = std::min(n / 4, static_cast<std::size_t>(kSr));
        const bool bed = loop && fills_loop(y);
        // A layer that fills a loop sounds on past the loop's end, to be faded in over its start.
        const double sounding = clip.length + (bed ? static_cast<double>(fade) / kSr : 0.0);
        // Seeding by index keeps a layer's random draws apart from edits inside other layers, but
        // reordering layers changes them.
        const std::vector<Event> events = expand(y, sounding, mix_seed(clip.seed, li));
        // The extra 3 s also keep buf[n + i] in range below, as the fade is at most 1 s.
        std::vector<double> buf(loop ? n + static_cast<std::size_t>(kLoopTail * kSr) : n, 0.0);
        for (const Event& e : events) render_event(y, e, buf);
        if (!loop) {
            for (std::size_t i = 0; i < n; ++i) mix[i] += buf[i];
        } else if (bed) {
            for (std::size_t i = 0; i < n; ++i) {
                double v = buf[i];
                if (i < fade) {
                    // The squares of the two weights add up to 1, which holds the level of
                    // unrelated signals. At i 0 the output is buf[n], the sample that follows
                    // buf[n - 1] at the loop's end, so the seam is continuous.
                    const double w = static_cast<double>(i) / static_cast<double>(fade) * kPi / 2;
                    v = buf[i] * std::sin(w) + buf[n + i] * std::cos(w);
                }
                mix[i] += v;
            }
        } else {
            // The modulo folds a tail round as often as needed: in a 1 s loop, sound at 2.5 s
            // lands at 0.5 s.
            for (std::size_t i = 0; i < buf.size(); ++i) mix[i % n] += buf[i];
        }
    }

    if (loop) {
        // Twice round, keeping the second pass: the effects then carry their state over the seam.
        std::vector<double> twice(mix);
        twice.insert(twice.end(), mix.begin(), mix.end());
        run_chain(clip.master, twice, static_cast<double>(n));
        std::copy(twice.begin() + static_cast<std::ptrdiff_t>(n), twice.end(), mix.begin());
        // Taking away the mean keeps the seam: the same offset is gone on both sides of it.
        const double mean = std::accumulate(mix.begin(), mix.end(), 0.0) / static_cast<double>(n);
        for (double& v : mix) v -= mean;
    } else {
        run_chain(clip.master, mix, static_cast<double>(n));
        // Runs after the master chain so that an offset made by its stages is removed as well.
        remove_offset(mix);
        // Short fades so the clip starts and ends at rest.
        const std::size_t in = std::min(n, static_cast<std::size_t>(0.001 * kSr));
        const std::size_t out = std::min(n, static_cast<std::size_t>(0.01 * kSr));
        for (std::size_t i = 0; i < in; ++i)
            mix[i] *= static_cast<double>(i) / static_cast<double>(in);
        for (std::size_t i = 0; i < out; ++i)
            mix[n - 1 - i] *= static_cast<double>(i) / static_cast<double>(out);
    }
    return std::vector<float>(mix.begin(), mix.end());
}

std::vector<float> synthesise(const ClipRecipe& clip, Levelling* levelling) {
    std::vector<float> s = render(clip);
    // The recipe's offset simply adds to the target, as one LU is one dB: -20 with an offset of 3
    // aims at -17.
    const Levelling l = normalise(s, category_target_lufs(clip.category) + clip.loudness_offset_db,
                                  clip.use == Use::loop);
    if (levelling) *levelling = l;
    return s;
}

}  // namespace ld::sfx
