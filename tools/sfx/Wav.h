#pragma once
// 44.1 kHz mono 16-bit PCM WAV files, through libsndfile.

#include <string>
#include <vector>

namespace ld::sfx {

inline constexpr int kSampleRate = 44100;

// Writes samples in [-1, 1] (clamped), rounded to 16 bits. Returns false if the file cannot be
// written.
bool write_wav(const std::string& path, const std::vector<float>& samples);

// Reads any mono or multi-channel file libsndfile knows as samples in [-1, 1], mixed down to
// mono; `rate` gets its sample rate. Throws std::runtime_error naming the file and the reason.
std::vector<float> read_sound(const std::string& path, int* rate = nullptr);

}  // namespace ld::sfx
