/*
 * Turns clips into spectral figures and a picture. power_at windows one frame and returns the
 * power of its 1024 bins; band_frames groups those into log-spaced bands in dB, and
 * average_spectrum and write_spectrogram_png build on its rows, while spectrum_shape adds up the
 * bins themselves. The transforms share one plan, built on first use, and kiss_fftr works in
 * scratch memory inside it, so they must run one at a time.
 */
#include "Fourier.h"

#include <kiss_fftr.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Wav.h"

namespace ld::sfx {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFft = 2048;
constexpr double kLowHz = 40, kHighHz = 16000;

// One plan and one window for every transform: a spectrogram takes thousands of them.
struct Plan {
    kiss_fftr_cfg cfg = kiss_fftr_alloc(kFft, 0, nullptr, nullptr);
    std::vector<float> window;
    Plan() {
        // The window falls to 0 at both ends, so a frame cut out of a running sound has no step at
        // its edges to spread across the spectrum.
        for (int i = 0; i < kFft; ++i)
            window.push_back(static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / (kFft - 1))));
    }
    ~Plan() { kiss_fftr_free(cfg); }
    // A copy would free the same cfg a second time.
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

const Plan& plan() {
    static const Plan p;
    return p;
}

// Power spectrum of the Hann-windowed frame starting at `start` (zero past the clip's ends).
std::vector<double> power_at(const std::vector<float>& s, std::ptrdiff_t start) {
    const Plan& p = plan();
    std::vector<float> frame(kFft, 0.0f);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kFft); ++i) {
        // Signed, because band_frames starts half a frame before the clip; positions outside it
        // keep the zero the frame was filled with.
        const std::ptrdiff_t k = start + static_cast<std::ptrdiff_t>(i);
        if (k >= 0 && k < static_cast<std::ptrdiff_t>(s.size()))
            frame[i] = s[static_cast<std::size_t>(k)] * p.window[i];
    }
    // A real transform of 2048 samples writes 1025 bins, so the buffer needs them all; the last,
    // at half the sample rate, is left out of the result.
    std::vector<kiss_fft_cpx> bins(kFft / 2 + 1);
    kiss_fftr(p.cfg, frame.data(), bins.data());
    std::vector<double> power(kFft / 2);
    for (std::size_t i = 0; i < power.size(); ++i)
        power[i] = double(bins[i].r) * bins[i].r + double(bins[i].i) * bins[i].i;
    return power;
}

// Lower edge of band b, with equal frequency ratios between edges: b = 0 gives 40 Hz, b = bands
// gives 16 kHz, and with two bands the edge between them is 40 * sqrt(400) = 800 Hz.
double band_edge(int b, int bands) {
    return kLowHz * std::pow(kHighHz / kLowHz, static_cast<double>(b) / bands);
}

}  // namespace

BandFrames band_frames(const std::vector<float>& samples, int bands, double hop_seconds) {
    BandFrames out;
    out.bands = bands;
    out.hop_seconds = hop_seconds;
    // At least one sample, or a tiny hop would leave the frame loop standing still. The result
    // keeps the hop as asked for, not as rounded.
    const auto hop = std::max<std::ptrdiff_t>(1, std::lround(hop_seconds * kSampleRate));
    const double bin_hz = static_cast<double>(kSampleRate) / kFft;
    // The bins of each band, the same for every frame.
    std::vector<std::pair<std::size_t, std::size_t>> bins(static_cast<std::size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        const double lo = band_edge(b, bands) / bin_hz, hi = band_edge(b + 1, bands) / bin_hz;
        // Narrow low bands fall between bins: take at least the nearest bin.
        const auto i0 = static_cast<std::size_t>(lo);
        // The range is half open. Edges at 2.2 and 2.6 bins give {2, 3}, which is bin 2 alone; the
        // next band starts at bin 2 again, so neighbours may share a bin.
        const auto i1 = std::min<std::size_t>(
            std::max(i0 + 1, static_cast<std::size_t>(std::ceil(hi))), kFft / 2);
        bins[static_cast<std::size_t>(b)] = {i0, i1};
    }
    // Starting half a frame early centres the first window on sample 0, and the loop stops once
    // the centre would pass the last sample. An empty clip gives no frames.
    for (std::ptrdiff_t start = -kFft / 2;
         start < static_cast<std::ptrdiff_t>(samples.size()) - kFft / 2; start += hop) {
        const std::vector<double> p = power_at(samples, start);
        std::vector<double> row(static_cast<std::size_t>(bands));
        for (std::size_t b = 0; b < row.size(); ++b) {
            const auto [i0, i1] = bins[b];
            double sum = 0;
            for (std::size_t i = i0; i < i1; ++i) sum += p[i];
            // The mean rather than the sum, so a band gains nothing from being wide. The small
            // term keeps the logarithm finite: digital silence reads -120 dB.
            row[b] = 10 * std::log10(sum / static_cast<double>(i1 - i0) + 1e-12);
        }
        out.frames.push_back(std::move(row));
    }
    return out;
}

std::vector<double> average_spectrum(const std::vector<float>& samples, int bands) {
    const BandFrames f = band_frames(samples, bands, 0.02);
    std::vector<double> avg(static_cast<std::size_t>(bands), 0.0);
    // Averaged as power, not dB, so loud moments count by their energy: frames at 0 and -20 dB
    // average to about -3 dB, not -10.
    for (const auto& row : f.frames)
        for (int b = 0; b < bands; ++b)
            avg[static_cast<std::size_t>(b)] +=
                std::pow(10.0, row[static_cast<std::size_t>(b)] / 10);
    double top = -1e9;
    // The divisor is at least 1 for a clip without frames. Such a clip has -120 dB in every band
    // and so comes out flat at 0 after the loudest is subtracted, as silence does.
    for (double& v : avg) {
        v = 10 *
            std::log10(v / static_cast<double>(std::max<std::size_t>(1, f.frames.size())) + 1e-12);
        top = std::max(top, v);
    }
    // Bands far below the loudest hold little but noise and would dominate any comparison.
    for (double& v : avg) v = std::max(v - top, -40.0);
    return avg;
}

SpectrumShape spectrum_shape(const std::vector<float>& clip) {
    // Less its offset, which the window would otherwise smear into the lowest bins.
    std::vector<float> samples = clip;
    const double mean = std::accumulate(clip.begin(), clip.end(), 0.0) /
                        static_cast<double>(std::max<std::size_t>(1, clip.size()));
    for (float& v : samples) v = static_cast<float>(v - mean);
    std::vector<double> sum(kFft / 2, 0.0);
    // Frames overlap by half, so sound that the window fades out in one frame is near the middle
    // of the next.
    for (std::ptrdiff_t start = 0; start < static_cast<std::ptrdiff_t>(samples.size());
         start += kFft / 2) {
        const std::vector<double> p = power_at(samples, start);
        for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += p[i];
    }
    const double bin_hz = static_cast<double>(kSampleRate) / kFft;
    double all = 0, low = 0, moment = 0;
    for (std::size_t i = 1; i < sum.size(); ++i) {  // bin 0 is the offset, not a sound
        const double hz = static_cast<double>(i) * bin_hz;
        all += sum[i], moment += sum[i] * hz;
        // The qualified name matters: plain kLowHz here would be the 40 Hz edge of the bands, not
        // the 150 Hz limit.
        if (hz < SpectrumShape::kLowHz) low += sum[i];
    }
    // An empty or silent clip has no energy to divide by and reports zeros. Otherwise equal power
    // at 100 and 1100 Hz would give a share of 0.5 and a centroid of 600 Hz.
    if (all <= 0) return {};
    return {low / all, moment / all};
}

bool write_spectrogram_png(const std::string& path, const std::vector<float>& samples) {
    const double seconds = static_cast<double>(samples.size()) / kSampleRate;
    // 200 columns a second within limits: 3 s gives 600, while half a second still gets 200 and
    // anything past 8 s gets 1600.
    const int width = std::clamp(static_cast<int>(seconds * 200), 200, 1600);
    const int wave_h = 64, spec_h = 256, height = wave_h + spec_h;
    const BandFrames f = band_frames(samples, spec_h, seconds / width);
    std::vector<unsigned char> img(static_cast<std::size_t>(width * height * 3), 0);
    auto put = [&](int x, int y, double r, double g, double b) {
        unsigned char* p = &img[static_cast<std::size_t>((y * width + x) * 3)];
        p[0] = static_cast<unsigned char>(std::clamp(r, 0.0, 1.0) * 255);
        p[1] = static_cast<unsigned char>(std::clamp(g, 0.0, 1.0) * 255);
        p[2] = static_cast<unsigned char>(std::clamp(b, 0.0, 1.0) * 255);
    };
    const std::size_t per_col =
        std::max<std::size_t>(1, samples.size() / static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        double pk = 0;
        const std::size_t a = static_cast<std::size_t>(x) * per_col;
        for (std::size_t i = a; i < std::min(samples.size(), a + per_col); ++i)
            pk = std::max(pk, static_cast<double>(std::abs(samples[i])));
        // Full scale gives h = 31, which fills rows 1 to 63 of the 64; silence still draws the
        // centre line.
        const int h = static_cast<int>(pk * (wave_h / 2 - 1));
        for (int y = wave_h / 2 - h; y <= wave_h / 2 + h; ++y) put(x, y, 0.5, 0.9, 0.6);
    }
    double top = -200;
    for (const auto& row : f.frames)
        for (double v : row) top = std::max(top, v);
    // The hop is rounded to whole samples, so there may be more or fewer frames than columns; both
    // limits are needed.
    for (int x = 0; x < width && x < static_cast<int>(f.frames.size()); ++x) {
        for (int b = 0; b < spec_h; ++b) {
            // Shows the 80 dB below the loudest value: the top maps to 1, 20 dB under it to 0.75,
            // and 80 dB or more under it to black.
            const double v =
                std::clamp((f.frames[static_cast<std::size_t>(x)][b] - top + 80) / 80, 0.0, 1.0);
            // Black, through purple and red, to yellow.
            put(x, height - 1 - b, std::min(1.0, v * 1.6), std::max(0.0, v * 1.8 - 0.8),
                std::max(0.0, std::sin(v * kPi) * 0.7));
        }
    }
    for (double hz : {100.0, 1000.0, 10000.0}) {
        // The inverse of band_edge: 1 kHz falls at ln 25 / ln 400 * 256, so in band 137. Drawing
        // on every fourth column leaves the spectrogram visible between the dots.
        const int b = static_cast<int>(std::log(hz / kLowHz) / std::log(kHighHz / kLowHz) * spec_h);
        for (int x = 0; x < width; x += 4) put(x, height - 1 - b, 0.3, 0.6, 1.0);
    }
    return stbi_write_png(path.c_str(), width, height, 3, img.data(), width * 3) != 0;
}

}  // namespace ld::sfx
