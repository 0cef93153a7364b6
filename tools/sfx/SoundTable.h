#pragma once
// The figures of every generated sound, gathered into docs/sound.md: each clip's generation
// writes its own entry, and one last step writes the table from all of them.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ClipRecipe.h"
#include "Loudness.h"
#include "Measure.h"

namespace ld::sfx {

nlohmann::ordered_json figures_entry(const ClipRecipe& clip, const Levelling& levelling,
                                     const Figures& figures, double seconds);

// The Markdown page, entries sorted by category and name.
std::string figures_table(std::vector<nlohmann::json> entries);

}  // namespace ld::sfx
