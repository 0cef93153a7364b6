// ld_sfx: renders one sound recipe to a WAV file, and optionally its spectrogram and its
// manifest entry.
//   ld_sfx RECIPE.sfx OUT.wav [--spectrogram OUT.png] [--meta OUT.json]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "ClipRecipe.h"
#include "RecipeReader.h"
#include "Fourier.h"
#include "Synth.h"
#include "Wav.h"

namespace {

int usage() {
    std::cerr << "usage: ld_sfx RECIPE.sfx OUT.wav [--spectrogram OUT.png] [--meta OUT.json]\n";
    return 2;
}

// Writes through a temporary file so a failed run never leaves a half-written asset.
template <class F>
bool write_atomically(const std::string& path, F&& write) {
    const std::string tmp = path + ".tmp";
    if (!write(tmp)) return false;
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string recipe_path = argv[1], out = argv[2];
    std::string spectrogram, meta;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--spectrogram" && i + 1 < argc)
            spectrogram = argv[++i];
        else if (a == "--meta" && i + 1 < argc)
            meta = argv[++i];
        else
            return usage();
    }
    try {
        const ld::sfx::ClipRecipe clip = ld::sfx::load_clip(recipe_path);
        const std::vector<float> samples = ld::sfx::synthesise(clip);
        if (!write_atomically(
                out, [&](const std::string& p) { return ld::sfx::write_wav(p, samples); })) {
            std::cerr << out << ": error: cannot write the sound\n";
            return 1;
        }
        if (!spectrogram.empty() && !write_atomically(spectrogram, [&](const std::string& p) {
                return ld::sfx::write_spectrogram_png(p, samples);
            })) {
            std::cerr << spectrogram << ": error: cannot write the spectrogram\n";
            return 1;
        }
        if (!meta.empty()) {
            const nlohmann::ordered_json entry = {
                {"name", "sfx/" + clip.name},
                {"kind", "sound"},
                {"file", "sfx/" + clip.name + ".wav"},
                {"category", ld::sfx::to_string(clip.category)},
                {"use", ld::sfx::to_string(clip.use)},
                {"duration", static_cast<double>(samples.size()) / ld::sfx::kSampleRate},
            };
            if (!write_atomically(meta, [&](const std::string& p) {
                    std::ofstream f(p, std::ios::trunc);
                    f << entry.dump() << "\n";
                    return static_cast<bool>(f);
                })) {
                std::cerr << meta << ": error: cannot write the manifest entry\n";
                return 1;
            }
        }
    } catch (const ld::recipe::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
