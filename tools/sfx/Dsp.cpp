/*
 * Filters, coloured noise and a reverb that work on one sample per call. Biquad is the building
 * block: FormantBank and ModeBank run band-passes side by side on the same input and add up their
 * weighted outputs, while Comb and Reverb are built on circular delay buffers. The banks need
 * set() before process() gives a meaningful result. Objects carry their history from call to call,
 * so samples must come in order and each signal needs an object of its own.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

#include "Wav.h"

namespace ld::sfx {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kSr = kSampleRate;
}  // namespace

// Writes only the coefficients and leaves the filter's past samples alone, so a sweep can call it
// in the middle of a signal. q must be above zero, as alpha divides by it.
void Biquad::set(Type type, double freq, double q, double gain_db) {
    // Keeps w strictly between 0 and pi, so that sw and alpha stay positive and a0 cannot reach
    // zero.
    freq = std::clamp(freq, 5.0, kSr * 0.49);
    const double w = 2 * kPi * freq / kSr;
    const double cw = std::cos(w), sw = std::sin(w);
    const double alpha = sw / (2 * q);
    // The divisor is 40 rather than 20 because the peak filter's gain at its centre is a squared:
    // for 12 dB, a is about 1.995 and the centre gain about 3.98.
    const double a = std::pow(10.0, gain_db / 40);
    double b0, b1, b2, a0, a1, a2;
    switch (type) {
        case lowpass:
            b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
            a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
            break;
        case highpass:
            b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
            a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
            break;
        case bandpass:  // 0 dB at the centre
            b0 = alpha, b1 = 0, b2 = -alpha;
            a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
            break;
        case notch:
            b0 = 1, b1 = -2 * cw, b2 = 1;
            a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
            break;
        case peak:
        default:
            b0 = 1 + alpha * a, b1 = -2 * cw, b2 = 1 - alpha * a;
            a0 = 1 + alpha / a, a1 = -2 * cw, a2 = 1 - alpha / a;
            break;
    }
    // Scaling everything by a0 makes the leading feedback coefficient 1, so it need not be stored.
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

// Room for one period at 20 Hz, the lowest frequency process() allows, with a few spare samples
// for the interpolated read.
Comb::Comb() : buf_(static_cast<std::size_t>(kSr / 20) + 4, 0.0) {}

double Comb::process(double x, double freq, double feedback, double damp) {
    // The delay is one period in samples and seldom whole. At 44100 samples per second, 200 Hz
    // needs 220.5, so the read below takes half of each of two neighbours.
    const double delay = std::clamp(kSr / std::max(freq, 20.0), 2.0, double(buf_.size() - 2));
    const std::size_t n = buf_.size();
    // Adding n keeps the position from going negative when the delay reaches back past the
    // buffer's start; the modulo then wraps it.
    const double read = static_cast<double>(pos_) + static_cast<double>(n) - delay;
    const auto i0 = static_cast<std::size_t>(read);
    const double frac = read - std::floor(read);
    const double d = buf_[i0 % n] * (1 - frac) + buf_[(i0 + 1) % n] * frac;
    // A low-pass inside the loop, so high tones lose more on each round trip. With damp 0 the
    // delayed sample passes unchanged.
    lp_ = d * (1 - damp) + lp_ * damp;
    const double y = x + feedback * lp_;
    buf_[pos_] = y;
    pos_ = (pos_ + 1) % n;
    // Offsets the loop's build-up, which can reach 1 / (1 - |feedback|): for 0.7 that is 3.33
    // times, and 3.33 * 0.3 is 1. The buffer keeps the unscaled value.
    return y * (1 - std::abs(feedback));
}

const FormantBank::Vowel& FormantBank::vowel(int index) {
    // A man's voice; `size` in the recipe shifts it towards a child's or a giant's.
    static const Vowel kTable[] = {
        {{650, 1080, 2650, 2900, 3250}, {0, -6, -7, -8, -22}, {80, 90, 120, 130, 140}},     // a
        {{400, 1700, 2600, 3200, 3580}, {0, -14, -12, -14, -20}, {70, 80, 100, 120, 120}},  // e
        {{290, 1870, 2800, 3250, 3540}, {0, -15, -18, -20, -30}, {40, 90, 100, 120, 120}},  // i
        {{400, 800, 2600, 2800, 3000}, {0, -10, -12, -12, -26}, {40, 80, 100, 120, 120}},   // o
        {{350, 600, 2700, 2900, 3300}, {0, -20, -17, -14, -26}, {40, 60, 100, 120, 120}},   // u
    };
    return kTable[std::clamp(index, 0, 4)];
}

// Frequencies scale with size but bandwidths only with its square root, so a larger size gives
// relatively sharper formants. Both factors must be above zero.
void FormantBank::set(const Vowel& v, double size, double width_scale) {
    for (int i = 0; i < kFormants; ++i) {
        const double f = v.freq[i] * size;
        const double bw = v.width[i] * width_scale * std::sqrt(size);
        filters_[i].set(Biquad::bandpass, f, f / bw);
        gains_[i] = std::pow(10.0, v.gain_db[i] / 20);
    }
}

double FormantBank::process(double x) {
    double y = 0;
    for (int i = 0; i < kFormants; ++i) y += gains_[i] * filters_[i].process(x);
    return y;
}

// Starts from fresh filters, so calling it again cuts off whatever still rings. The list must not
// be empty.
void ModeBank::set(const std::vector<double>& freqs, double pitch_scale, double decay,
                   double damping) {
    modes_.assign(freqs.size(), Biquad());
    gains_.assign(freqs.size(), 1.0);
    const double f0 = freqs.front() * pitch_scale;
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const double f = freqs[i] * pitch_scale;
        // The first listed mode rings for decay itself. With decay 1 and damping 0.5, a mode at
        // four times its frequency rings 0.5 s. The pitch scale cancels out here.
        const double t60 = decay * std::pow(f0 / f, damping);
        // A resonance whose envelope falls 60 dB in t60 has a bandwidth of 6.91 / (pi t60).
        const double q = std::clamp(f * kPi * t60 / 6.91, 0.5, 5000.0);
        modes_[i].set(Biquad::bandpass, f, q);
        // A unit-peak band-pass answers a click with about 1/q; the square root of q brings long
        // rings up to be heard without letting steady noise through them swamp the mix.
        gains_[i] = std::sqrt(q);
    }
}

double ModeBank::process(double x) {
    double y = 0;
    for (std::size_t i = 0; i < modes_.size(); ++i) y += gains_[i] * modes_[i].process(x);
    return y;
}

double NoiseSource::pink() {  // a sum of first-order filters approximating -3 dB per octave
    const double w = white();
    p_[0] = 0.99886 * p_[0] + w * 0.0555179;
    p_[1] = 0.99332 * p_[1] + w * 0.0750759;
    p_[2] = 0.96900 * p_[2] + w * 0.1538520;
    p_[3] = 0.86650 * p_[3] + w * 0.3104856;
    p_[4] = 0.55000 * p_[4] + w * 0.5329522;
    p_[5] = -0.7616 * p_[5] - w * 0.0168980;
    // p_[6] still holds noise from the previous call here, so it may be replaced only after the
    // sum.
    const double y = p_[0] + p_[1] + p_[2] + p_[3] + p_[4] + p_[5] + p_[6] + w * 0.5362;
    p_[6] = w * 0.115926;
    return y * 0.11;
}

double NoiseSource::brown() {
    brown_ = 0.995 * brown_ + white() * 0.1;  // leaky so it never wanders off
    return brown_ * 3.5;
}

double NoiseSource::blue() {
    const double w = white();
    // Differences of neighbouring samples cancel slow movement and favour high frequencies.
    // Halving the result keeps it within the range of the white noise.
    const double y = w - last_;
    last_ = w;
    return y * 0.5;
}

Reverb::Reverb(double size, double damp, double predelay_seconds)
    : feedback_(0.7 + 0.28 * size), damp_(damp * 0.4) {
    static const int kComb[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllpass[] = {556, 441, 341, 225};
    // Size 0.5 gives a scale of 1 and a feedback of 0.84, size 1 gives 1.4 and 0.98. Only the
    // combs are stretched; the all-pass lengths stay fixed.
    const double scale = 0.6 + 0.8 * size;
    for (std::size_t i = 0; i < combs_.size(); ++i)
        combs_[i].buf.assign(static_cast<std::size_t>(kComb[i] * scale), 0.0);
    for (std::size_t i = 0; i < allpasses_.size(); ++i)
        allpasses_[i].buf.assign(static_cast<std::size_t>(kAllpass[i]), 0.0);
    // The extra sample keeps the buffer from being empty at zero predelay, where process() would
    // index it and take a modulo by its size.
    predelay_.buf.assign(static_cast<std::size_t>(predelay_seconds * kSr) + 1, 0.0);
}

double Reverb::process(double x) {
    Line& p = predelay_;
    // Reading a slot before overwriting it makes the delay equal to the buffer's length.
    const double in = p.buf[p.pos];
    p.buf[p.pos] = x;
    p.pos = (p.pos + 1) % p.buf.size();

    double out = 0;
    // The combs run in parallel on the same delayed input, and their different lengths keep the
    // echoes from falling together.
    for (Line& c : combs_) {
        const double d = c.buf[c.pos];
        c.lp = d * (1 - damp_) + c.lp * damp_;
        c.buf[c.pos] = in * 0.015 + c.lp * feedback_;
        c.pos = (c.pos + 1) % c.buf.size();
        out += d;
    }
    // These run in series, each one taking the previous one's output, and thicken the echoes.
    for (Line& a : allpasses_) {
        const double d = a.buf[a.pos];
        a.buf[a.pos] = out + d * 0.5;
        a.pos = (a.pos + 1) % a.buf.size();
        out = d - out;
    }
    // This is the reverberated sound alone, so mixing in the dry signal is up to the caller.
    return out * 3.0;
}

}  // namespace ld::sfx
