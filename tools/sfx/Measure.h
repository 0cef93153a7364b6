#pragma once
// What a clip measures as a listener hears it: EBU R128 loudness and true peak (libebur128), the
// loudness left on a phone's small speaker, the offset and where the energy lies.

#include <vector>

namespace ld::sfx {

inline constexpr double kSilentLufs = -200;  // what a clip with nothing in it reads
// A phone speaker, roughly: nothing below its 300 Hz resonance, nothing above 8 kHz.
inline constexpr double kPhoneLowHz = 300, kPhoneHighHz = 8000;

struct Figures {
    double integrated = kSilentLufs;     // LUFS
    double phone = kSilentLufs;          // LUFS, through the phone speaker model
    double momentary_max = kSilentLufs;  // LUFS, the loudest 400 ms
    double true_peak_db = kSilentLufs;   // dBTP
    double dc = 0;                       // mean sample, of full scale
    double low_share = 0;                // share of the energy below 150 Hz
    double centroid_hz = 0;
    double phone_loss() const { return integrated - phone; }
};

// A one-shot is measured padded with 0.4 s of silence on both sides, so that even a click fills
// a gating block; a loop as it plays, three times round.
Figures measure(const std::vector<float>& samples, bool loop);
double integrated_loudness(const std::vector<float>& samples, bool loop);
// The peak between the samples too (4 times oversampled), linear.
double true_peak(const std::vector<float>& samples, bool loop);

// The true peak of each block of `block` samples, in order, linear.
std::vector<double> block_true_peaks(const std::vector<float>& samples, std::size_t block);

// The clip as a phone speaker gives it back: fourth-order high-pass and low-pass filters.
std::vector<float> phone_speaker(const std::vector<float>& samples);

double db_to_gain(double db);
double gain_to_db(double gain);

}  // namespace ld::sfx
