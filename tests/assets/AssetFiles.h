#pragma once
// Reading what the build generated: the manifest, WAV files and PNG files, parsed here on their
// own rather than through the generators' code, so the checks do not share the generators' bugs.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ld::test {

struct ManifestEntry {
    std::string name, kind, file, category, use;
    double duration = 0;
    int width = 0, height = 0;
};

std::string asset_dir();
std::string recipe_dir();
// A fresh folder in the system's temporary folder for one test's scratch files, removed with
// everything in it when the test ends, passed or failed.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};
// gtest prints a parameter in test listings; the asset's name says enough.
inline void PrintTo(const ManifestEntry& e, std::ostream* os) {
    *os << e.name;
}

const std::vector<ManifestEntry>& manifest();
std::vector<ManifestEntry> manifest_of(const std::string& kind);

struct Wav {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<std::int16_t> samples;
    std::vector<float> as_float() const;
    double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};
// Throws std::runtime_error with a reason when the file is not a WAV this game can play.
Wav read_wav(const std::string& path);
Wav parse_wav(const std::vector<std::uint8_t>& bytes);

struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> px;  // as stored: RGB or RGBA
    int at(int x, int y, int c) const {
        return px[static_cast<std::size_t>((y * width + x) * channels + c)];
    }
    int alpha(int x, int y) const { return channels == 4 ? at(x, y, 3) : 255; }
};
Picture read_png(const std::string& path);

std::vector<std::uint8_t> read_bytes(const std::string& path);
std::uint64_t hash_bytes(const std::vector<std::uint8_t>& bytes);

// Runs a command line; returns its exit status and what it wrote to stderr (its stdout is
// dropped).
struct RunResult {
    int status = -1;
    std::string err;
};
RunResult run(const std::string& command);

}  // namespace ld::test
