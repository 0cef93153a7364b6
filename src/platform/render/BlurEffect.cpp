/*
 * Turns a real-valued blur strength into a whole number of passes, and registers the component's
 * fields with their help text.
 */
#include "platform/render/BlurEffect.h"

#include <cmath>

#include "platform/core/Registry.h"

namespace ld {

int BlurEffect::passes_for(float iterations) {
    if (!(iterations > 0.0f)) return 0;  // NaN too
    // Checked before the cast, because converting a float too large for int is undefined.
    if (iterations >= static_cast<float>(kMaxPasses)) return kMaxPasses;
    return static_cast<int>(std::ceil(iterations));
}

LD_COMPONENT(BlurEffect, c) {
    c.help("A full-screen blur on its object's camera; passes = iterations rounded up");
    c.field("iterations", &BlurEffect::iterations,
            "Strength: one pass per started unit, none at 0 or below");
    c.field("spread", &BlurEffect::spread, "How much wider each further pass reaches");
}

}  // namespace ld
