#pragma once
// Renders a sound recipe to samples: each layer's events through their own chain, summed, then
// the clip's own effects. Loops are made seamless: events running past the end wrap round to the
// start, layers that fill the whole loop cross-fade into themselves, and the clip's effects run
// over the loop twice so their state at the seam is the steady one.

#include <vector>

#include "ClipRecipe.h"
#include "Loudness.h"

namespace ld::sfx {

// The raw mix, at the recipe's length, before loudness normalisation.
std::vector<float> render(const ClipRecipe& clip);

// render() followed by normalise(): the samples that go into the file; `levelling` gets what
// the levelling did.
std::vector<float> synthesise(const ClipRecipe& clip, Levelling* levelling = nullptr);

}  // namespace ld::sfx
