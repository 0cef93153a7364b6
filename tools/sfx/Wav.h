#pragma once
// 44.1 kHz mono 16-bit PCM WAV files.

#include <cstdint>
#include <string>
#include <vector>

namespace ld::sfx {

inline constexpr int kSampleRate = 44100;

// Writes samples in [-1, 1] (clamped), rounded to 16 bits. Returns false if the file cannot be
// written.
bool write_wav(const std::string& path, const std::vector<float>& samples);
std::vector<std::uint8_t> encode_wav(const std::vector<float>& samples);

}  // namespace ld::sfx
