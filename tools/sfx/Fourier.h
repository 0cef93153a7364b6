#pragma once
// Spectral views of a clip: the spectrogram picture a person looks at, and the coarse
// fingerprints the asset checks compare to find near-duplicate clips.

#include <string>
#include <vector>

namespace ld::sfx {

// Power in log-spaced bands from 40 Hz to 16 kHz, one row of `bands` values (dB) per hop.
struct BandFrames {
    int bands = 0;
    double hop_seconds = 0;
    std::vector<std::vector<double>> frames;
};
BandFrames band_frames(const std::vector<float>& samples, int bands, double hop_seconds);

// The clip's long-term spectrum in dB per band, relative to its loudest band and floored
// 40 dB below it.
std::vector<double> average_spectrum(const std::vector<float>& samples, int bands);

// Where a clip's energy lies: the share below 150 Hz (what a phone speaker cannot play) and the
// spectral centroid.
struct SpectrumShape {
    static constexpr double kLowHz = 150;
    double low_share = 0;
    double centroid_hz = 0;
};
SpectrumShape spectrum_shape(const std::vector<float>& samples);

// A picture of the clip: the waveform's envelope on top, the spectrogram below (time to the
// right, 40 Hz to 16 kHz upwards on a log scale, lines at 100 Hz, 1 kHz and 10 kHz).
bool write_spectrogram_png(const std::string& path, const std::vector<float>& samples);

}  // namespace ld::sfx
