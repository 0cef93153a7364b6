/*
 * Gives the asset tests their file access: fixed folder paths, a scratch folder, the parsed
 * manifest, WAV and PNG decoding, and a way to run a generator. Bytes from read_bytes go on to
 * hash_bytes or parse_wav, while read_png hands its path straight to stb_image. A file that cannot
 * be opened throws, except the manifest, which then reads as empty.
 */
#include "AssetFiles.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace ld::test {

std::string asset_dir() {
    return LD_TEST_ASSET_DIR;
}
std::string recipe_dir() {
    return LD_TEST_RECIPE_DIR;
}

ScratchDir::ScratchDir() {
    std::string templ = testing::TempDir() + "ld_assets_XXXXXX";
    // mkdtemp overwrites the X's in place, so templ holds the real folder name afterwards.
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a folder like " + templ);
    dir_ = templ;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(dir_, ec);
}

const std::vector<ManifestEntry>& manifest() {
    // Parsed once, on the first call, and shared by later callers. Entries lacking name, kind or
    // file throw; the other fields fall back to defaults.
    static const std::vector<ManifestEntry> entries = [] {
        std::vector<ManifestEntry> out;
        std::ifstream in(asset_dir() + "/manifest.json");
        if (!in) return out;
        const nlohmann::json j = nlohmann::json::parse(in);
        for (const auto& a : j.at("assets")) {
            ManifestEntry e;
            e.name = a.at("name");
            e.kind = a.at("kind");
            e.file = a.at("file");
            e.category = a.value("category", "");
            e.use = a.value("use", "");
            e.duration = a.value("duration", 0.0);
            e.width = a.value("width", 0);
            e.height = a.value("height", 0);
            out.push_back(e);
        }
        return out;
    }();
    return entries;
}

std::vector<ManifestEntry> manifest_of(const std::string& kind) {
    std::vector<ManifestEntry> out;
    for (const ManifestEntry& e : manifest())
        if (e.kind == kind) out.push_back(e);
    return out;
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    // The stream-buffer iterators skip no whitespace, so each byte of the file arrives unchanged.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint64_t hash_bytes(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

Wav parse_wav(const std::vector<std::uint8_t>& b) {
    // Assembles little-endian values byte by byte: 0x34 then 0x12 gives 0x1234. at() throws if an
    // index is past the end.
    auto u16 = [&](std::size_t i) { return static_cast<int>(b.at(i) | (b.at(i + 1) << 8)); };
    auto u32 = [&](std::size_t i) {
        return static_cast<std::uint32_t>(u16(i)) | (static_cast<std::uint32_t>(u16(i + 2)) << 16);
    };
    auto tag = [&](std::size_t i, const char* t) {
        return b.size() >= i + 4 &&
               std::equal(t, t + 4, b.begin() + static_cast<std::ptrdiff_t>(i));
    };
    // Passing both tags proves there are at least 12 bytes, so the size field at 4 can be read
    // next.
    if (!tag(0, "RIFF") || !tag(8, "WAVE")) throw std::runtime_error("not a RIFF WAVE file");
    if (u32(4) + 8 != b.size()) throw std::runtime_error("RIFF size does not match the file");
    Wav w;
    std::size_t i = 12;
    bool have_fmt = false, have_data = false;
    while (i + 8 <= b.size()) {
        const std::uint32_t size = u32(i + 4);
        if (tag(i, "fmt ")) {
            w.format = u16(i + 8), w.channels = u16(i + 10), w.rate = static_cast<int>(u32(i + 12));
            w.bits = u16(i + 22);
            have_fmt = true;
        } else if (tag(i, "data")) {
            if (i + 8 + size > b.size()) throw std::runtime_error("data chunk runs past the end");
            // Steps in whole 16-bit samples; a size of 5 gives two samples and drops the last
            // byte.
            for (std::size_t k = 0; k + 1 < size; k += 2)
                w.samples.push_back(static_cast<std::int16_t>(u16(i + 8 + k)));
            have_data = true;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: size 5 advances
        // 8 + 5 + 1 = 14. Chunks with other tags are skipped this way too.
        i += 8 + size + (size & 1);
    }
    if (!have_fmt || !have_data) throw std::runtime_error("missing fmt or data chunk");
    return w;
}

Wav read_wav(const std::string& path) {
    return parse_wav(read_bytes(path));
}

std::vector<float> Wav::as_float() const {
    std::vector<float> f;
    f.reserve(samples.size());
    for (std::int16_t s : samples) f.push_back(static_cast<float>(s) / 32768.0f);
    return f;
}

Picture read_png(const std::string& path) {
    Picture p;
    // The final 0 keeps the file's own channel count, which Picture::at uses as its stride.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &p.channels, 0);
    if (!data) throw std::runtime_error("cannot read " + path + ": " + stbi_failure_reason());
    p.px.assign(data, data + static_cast<std::size_t>(p.width * p.height * p.channels));
    stbi_image_free(data);
    return p;
}

RunResult run(const std::string& command) {
    RunResult r;
    // The order of redirections matters: stderr is first pointed at the pipe, then stdout alone is
    // dropped. Swapped, both would go to /dev/null.
    FILE* pipe = popen((command + " 2>&1 >/dev/null").c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.err.append(buf, n);
    const int raw = pclose(pipe);
    // A command ended by a signal has no exit code and reports -1, as does a failed popen.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

}  // namespace ld::test
