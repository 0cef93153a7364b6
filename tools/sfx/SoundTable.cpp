/*
 * Turns the measurements of clips into JSON entries, and a set of such entries into one Markdown
 * page. The two public functions meet only through the JSON keys: the names figures_entry writes
 * are the ones figures_table looks up, so a key renamed in one must be renamed in the other. The
 * page lists the sounds in a fixed category order, then sums up each category from the integrated
 * loudness collected while the rows were written.
 */
#include "SoundTable.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace ld::sfx {
namespace {

// Orders both the sound rows and the summary. A category missing here still gets its sound rows,
// after the known ones, but no summary row.
const std::vector<std::string> kCategoryOrder = {"scares", "voices", "effects", "footsteps",
                                                 "loops"};

std::string fixed(double v, int decimals) {
    // Applies to whatever column is printed: a value at or below the silence floor becomes a dash.
    if (v <= kSilentLufs) return "–";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // At one decimal -0.04 prints as "-0.0" and leaves as "0.0". The three spellings cover the 0,
    // 1 and 2 decimals used in this file.
    if (s == "-0" || s == "-0.0" || s == "-0.00") s.erase(0, 1);  // no minus on a rounded zero
    return s;
}

// An unknown name ranks one past the last known category, so it sorts to the end instead of
// failing.
int category_rank(const std::string& c) {
    const auto it = std::find(kCategoryOrder.begin(), kCategoryOrder.end(), c);
    return static_cast<int>(it - kCategoryOrder.begin());
}

}  // namespace

// Values go in unrounded. dc and low_share stay fractions here; figures_table turns them into
// percentages.
nlohmann::ordered_json figures_entry(const ClipRecipe& clip, const Levelling& levelling,
                                     const Figures& f, double seconds) {
    return {
        {"name", clip.name},
        {"category", to_string(clip.category)},
        {"use", to_string(clip.use)},
        {"seconds", seconds},
        {"target", levelling.target},
        {"reason", clip.loudness_reason},
        {"limiting", levelling.limiting_db},
        {"integrated", f.integrated},
        {"phone", f.phone},
        {"momentary_max", f.momentary_max},
        {"true_peak", f.true_peak_db},
        {"dc", f.dc},
        {"low_share", f.low_share},
        {"centroid", f.centroid_hz},
    };
}

// Takes the entries by value because it sorts them. at() throws on an absent key, so each entry
// needs the full set that figures_entry writes.
std::string figures_table(std::vector<nlohmann::json> entries) {
    std::sort(entries.begin(), entries.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        const int ca = category_rank(a.at("category")), cb = category_rank(b.at("category"));
        if (ca != cb) return ca < cb;
        return a.at("name").get<std::string>() < b.at("name").get<std::string>();
    });
    std::ostringstream o;
    // The targets and the limiting depth are filled in from the code's constants and follow them;
    // the other numbers in this text are typed by hand.
    o << "# The sounds' figures\n\n"
         "Written by the sound generator at every build (`ld_sfx --table`); edit the recipes in\n"
         "`content/recipes/sfx/`, not this page. How the figures are taken:\n\n"
         "- **LUFS**: integrated loudness by EBU R128 (libebur128). A one-shot is measured padded\n"
         "  with 0.4 s of silence on both sides, so a short clip fills a gating block; a loop\n"
         "  three times round.\n"
         "- **phone**: the same after a phone-speaker model (fourth-order high-pass at 300 Hz and\n"
         "  low-pass at 8 kHz); **loss** is what the phone takes away, in LU.\n"
         "- **max M**: the loudest momentary (400 ms) loudness, LUFS.\n"
         "- **dBTP**: true peak (4 times oversampled); every sound stays at or under -1 dBTP.\n"
         "- **DC**: the mean sample, % of full scale. **<150 Hz**: the share of the energy below\n"
         "  150 Hz. **centroid**: the spectral centroid.\n"
         "- **limit**: how deep the generator's limiter cut the sharpest transient, dB (at most "
      << fixed(kMaxLimitingDb, 0)
      << ").\n\n"
         "Targets: scares "
      << fixed(category_target_lufs(Category::scares), 0) << ", voices "
      << fixed(category_target_lufs(Category::voices), 0) << ", effects "
      << fixed(category_target_lufs(Category::effects), 0) << ", footsteps "
      << fixed(category_target_lufs(Category::footsteps), 0) << ", loops "
      << fixed(category_target_lufs(Category::loops), 0)
      << " LUFS; a recipe may set an offset and says why (the last column).\n\n"
         "| sound | category | use | s | target | LUFS | phone | loss | max M | dBTP | DC % | "
         "<150 Hz | centroid | limit | why off target |\n"
         "|---|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|---|\n";
    std::map<std::string, std::vector<double>> by_category;
    for (const nlohmann::json& e : entries) {
        const double lufs = e.at("integrated"), phone = e.at("phone");
        by_category[e.at("category")].push_back(lufs);
        // The loss is worked out here and not stored: -16.0 LUFS against -21.5 on the phone gives
        // 5.5.
        o << "| `" << e.at("name").get<std::string>() << "` | "
          << e.at("category").get<std::string>() << " | " << e.at("use").get<std::string>() << " | "
          << fixed(e.at("seconds"), 2) << " | " << fixed(e.at("target"), 1) << " | "
          << fixed(lufs, 1) << " | " << fixed(phone, 1) << " | " << fixed(lufs - phone, 1) << " | "
          << fixed(e.at("momentary_max"), 1) << " | " << fixed(e.at("true_peak"), 1) << " | "
          << fixed(100 * e.at("dc").get<double>(), 2) << " | "
          << fixed(100 * e.at("low_share").get<double>(), 0) << " % | "
          << fixed(e.at("centroid"), 0) << " Hz | " << fixed(e.at("limiting"), 1) << " | "
          << e.at("reason").get<std::string>() << " |\n";
    }
    o << "\n| category | sounds | median | quietest | loudest |\n|---|--:|--:|--:|--:|\n";
    for (const std::string& c : kCategoryOrder) {
        const auto it = by_category.find(c);
        // Skipping an absent category also guarantees that v has an element for front(), back()
        // and the median.
        if (it == by_category.end()) continue;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        // With an even count this takes the upper of the two middle values: for -20, -18, -16, -14
        // it gives -16, not -17.
        o << "| " << c << " | " << v.size() << " | " << fixed(v[v.size() / 2], 1) << " | "
          << fixed(v.front(), 1) << " | " << fixed(v.back(), 1) << " |\n";
    }
    return o.str();
}

}  // namespace ld::sfx
