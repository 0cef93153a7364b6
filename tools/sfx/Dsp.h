#pragma once
// The signal-processing blocks the synthesiser chains: filters, resonators, noise colours and a
// reverb. Each block owns its state and processes one sample at a time.

#include <array>
#include <vector>

#include "Rng.h"

namespace ld::sfx {

// Second-order filter with the usual audio-cookbook responses; coefficients can be changed
// while running (for sweeps) without resetting the state.
class Biquad {
public:
    enum Type { lowpass, highpass, bandpass, notch, peak };
    void set(Type type, double freq, double q, double gain_db = 0);
    double process(double x) {
        const double y = b0_ * x + s1_;
        s1_ = b1_ * x - a1_ * y + s2_;
        s2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double s1_ = 0, s2_ = 0;
};

// Feedback comb with a damped loop: a tube, a plate or a metal box's ringing.
class Comb {
public:
    Comb();
    double process(double x, double freq, double feedback, double damp);

private:
    std::vector<double> buf_;
    std::size_t pos_ = 0;
    double lp_ = 0;
};

// Formants of the five vowels; `morph` blends along the vowel sequence.
class FormantBank {
public:
    static constexpr int kFormants = 5;
    struct Vowel {
        std::array<double, kFormants> freq, gain_db, width;
    };
    static const Vowel& vowel(int index);

    void set(const Vowel& v, double size, double width_scale);
    double process(double x);

private:
    std::array<Biquad, kFormants> filters_;
    std::array<double, kFormants> gains_{};
};

// Parallel resonant modes, as of a struck metal or wooden body.
class ModeBank {
public:
    void set(const std::vector<double>& freqs, double pitch_scale, double decay, double damping);
    double process(double x);

private:
    std::vector<Biquad> modes_;
    std::vector<double> gains_;
};

// Four noise colours from one white source.
class NoiseSource {
public:
    explicit NoiseSource(Rng& rng) : rng_(rng) {}
    double white() { return rng_.signed_unit(); }
    double pink();
    double brown();
    double blue();

private:
    Rng& rng_;
    std::array<double, 7> p_{};
    double brown_ = 0;
    double last_ = 0;
};

// A small room reverb: parallel damped combs into series all-passes.
class Reverb {
public:
    Reverb(double size, double damp, double predelay_seconds);
    double process(double x);  // the wet signal only

private:
    struct Line {
        std::vector<double> buf;
        std::size_t pos = 0;
        double lp = 0;
    };
    std::array<Line, 8> combs_;
    std::array<Line, 4> allpasses_;
    Line predelay_;
    double feedback_, damp_;
};

}  // namespace ld::sfx
