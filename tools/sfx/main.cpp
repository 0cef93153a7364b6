// ld_sfx: renders one sound recipe to a WAV file, and optionally its spectrogram, its manifest
// entry and its figures; gathers the figures of all sounds into one page; measures sound files.
//   ld_sfx RECIPE.sfx OUT.wav [--spectrogram OUT.png] [--meta OUT.json] [--figures OUT.json]
//   ld_sfx --table OUT.md LIST.txt [--copy-to PATH]   (LIST names one figures file per line)
//   ld_sfx --measure [--loop] FILE...

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ClipRecipe.h"
#include "Fourier.h"
#include "Measure.h"
#include "RecipeReader.h"
#include "SoundTable.h"
#include "Synth.h"
#include "Wav.h"

namespace {

// Returns 2 so that callers can pass it straight on: a wrong command line exits with 2, failed
// work with 1.
int usage() {
    std::cerr << "usage: ld_sfx RECIPE.sfx OUT.wav [--spectrogram OUT.png] [--meta OUT.json] "
                 "[--figures OUT.json]\n"
                 "       ld_sfx --table OUT.md LIST.txt [--copy-to PATH]\n"
                 "       ld_sfx --measure [--loop] FILE...\n";
    return 2;
}

// Writes through a temporary file so a failed run never leaves a half-written asset.
template <class F>
bool write_atomically(const std::string& path, F&& write) {
    // The temporary file lies beside its target, so the rename stays within one directory. Until
    // then an older file at `path` is untouched, which also holds when `write` returns false.
    const std::string tmp = path + ".tmp";
    if (!write(tmp)) return false;
    std::error_code ec;
    // The error_code form turns a failed rename into a false result instead of an exception.
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

bool write_text(const std::string& path, const std::string& text) {
    return write_atomically(path, [&](const std::string& p) {
        // Binary mode keeps the line ends as given, so table() can compare a written page with new
        // text byte for byte.
        std::ofstream f(p, std::ios::trunc | std::ios::binary);
        f << text;
        return static_cast<bool>(f);
    });
}

// Gives an empty string when the file cannot be opened. In table() that makes a missing figures
// file fail to parse, and a copy that does not exist yet count as changed.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int table(int argc, char** argv) {
    // Four arguments are the program, --table, OUT and LIST; --copy-to is accepted only after
    // them, with its path.
    if (argc != 4 && !(argc == 6 && std::string(argv[4]) == "--copy-to")) return usage();
    const std::string out = argv[2], list = argv[3];
    std::vector<nlohmann::json> entries;
    std::ifstream in(list);
    if (!in) {
        std::cerr << list << ": error: cannot read the list of figures\n";
        return 1;
    }
    // Blank lines are skipped. The first bad file ends the run before anything is written, so a
    // page with missing sounds never replaces a full one.
    for (std::string file; std::getline(in, file);) {
        if (file.empty()) continue;
        try {
            entries.push_back(nlohmann::json::parse(read_text(file)));
        } catch (const nlohmann::json::exception& e) {
            std::cerr << file << ": error: not a figures file: " << e.what() << "\n";
            return 1;
        }
    }
    const std::string text = ld::sfx::figures_table(entries);
    if (!write_text(out, text)) {
        std::cerr << out << ": error: cannot write the table\n";
        return 1;
    }
    // The copy kept with the sources changes only when a figure does, so the build leaves the
    // work tree alone otherwise.
    if (argc == 6 && read_text(argv[5]) != text && !write_text(argv[5], text)) {
        std::cerr << argv[5] << ": error: cannot write the table\n";
        return 1;
    }
    return 0;
}

int measure(int argc, char** argv) {
    bool loop = false;
    int status = 0;
    std::printf("%-28s %7s %7s %6s %7s %7s %7s %7s %9s\n", "file", "LUFS", "phone", "loss", "max M",
                "dBTP", "DC %", "<150Hz", "centroid");
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--loop") {
            // Holds for the files named after it: in "a.wav --loop b.wav" only b.wav is measured
            // as a loop.
            loop = true;
            continue;
        }
        try {
            int rate = 0;
            const std::vector<float> s = ld::sfx::read_sound(a, &rate);
            // The figures are compared with sounds at the generator's rate, so another rate is
            // refused, not converted; the throw lands in the catch below like a read error.
            if (rate != ld::sfx::kSampleRate)
                throw std::runtime_error(a + ": the game plays 44.1 kHz, this is " +
                                         std::to_string(rate) + " Hz");
            const ld::sfx::Figures f = ld::sfx::measure(s, loop);
            // The temporary path and its stem live until printf returns, which keeps c_str()
            // valid. dc and low_share are fractions, shown here as percentages.
            std::printf("%-28s %7.1f %7.1f %6.1f %7.1f %7.1f %7.2f %6.0f%% %7.0fHz\n",
                        std::filesystem::path(a).stem().c_str(), f.integrated, f.phone,
                        f.phone_loss(), f.momentary_max, f.true_peak_db, 100 * f.dc,
                        100 * f.low_share, f.centroid_hz);
        } catch (const std::exception& e) {
            std::cerr << "error: " << e.what() << "\n";
            // A bad file does not stop the others; the exit status remembers it.
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--table") return table(argc, argv);
    // A bare --measure without files falls through to the argument check below and prints the
    // usage.
    if (argc >= 3 && std::string(argv[1]) == "--measure") return measure(argc, argv);
    if (argc < 3) return usage();
    const std::string recipe_path = argv[1], out = argv[2];
    std::string spectrogram, meta, figures;
    // An option that lacks its value matches no branch but the last and ends in the usage text. If
    // an option is repeated, the last value counts.
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--spectrogram" && i + 1 < argc)
            spectrogram = argv[++i];
        else if (a == "--meta" && i + 1 < argc)
            meta = argv[++i];
        else if (a == "--figures" && i + 1 < argc)
            figures = argv[++i];
        else
            return usage();
    }
    try {
        const ld::sfx::ClipRecipe clip = ld::sfx::load_clip(recipe_path);
        ld::sfx::Levelling levelling;
        const std::vector<float> samples = ld::sfx::synthesise(clip, &levelling);
        // Taken from the rendered samples, not from the recipe's length, which render() rounds to
        // whole samples.
        const double seconds = static_cast<double>(samples.size()) / ld::sfx::kSampleRate;
        // The sound comes first because the figures step reads `out` back; a failure here also
        // stops the side files from describing a sound that was not written.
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
            // Paths are built from the clip's name, not from `out`: a clip named door gives
            // "sfx/door" and "sfx/door.wav". ordered_json keeps the keys in this order.
            const nlohmann::ordered_json entry = {
                {"name", "sfx/" + clip.name},
                {"kind", "sound"},
                {"file", "sfx/" + clip.name + ".wav"},
                {"category", ld::sfx::to_string(clip.category)},
                {"use", ld::sfx::to_string(clip.use)},
                {"duration", seconds},
            };
            if (!write_text(meta, entry.dump() + "\n")) {
                std::cerr << meta << ": error: cannot write the manifest entry\n";
                return 1;
            }
        }
        if (!figures.empty()) {
            // Measured from the samples as the file holds them, rounded to 16 bits.
            const std::vector<float> stored = ld::sfx::read_sound(out);
            const ld::sfx::Figures f = ld::sfx::measure(stored, clip.use == ld::sfx::Use::loop);
            if (!write_text(figures,
                            ld::sfx::figures_entry(clip, levelling, f, seconds).dump() + "\n")) {
                std::cerr << figures << ": error: cannot write the figures\n";
                return 1;
            }
        }
    } catch (const ld::recipe::Error& e) {
        // Error derives from std::runtime_error, so its handler must stand first; the general one
        // would put "error: " before a message that already names its place.
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::runtime_error& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
