/*
 * Produces a repeatable stream of 32-bit numbers and derives floats and ranges from it. Every
 * result advances the same state, so adding or removing one draw shifts all later ones.
 */
#include "platform/core/Random.h"

namespace ld {

void Random::set_seed(uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    // The increment must be odd for the generator to run through its full period.
    inc_ = (seed << 1u) | 1u;
    next_u32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    next_u32();
}

uint32_t Random::next_u32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // The mask avoids an undefined shift by 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::value() {
    // 24 bits map exactly onto floats in [0, 1].
    return static_cast<float>(next_u32() >> 8) * (1.0f / 16777215.0f);
}

int Random::range(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max_exclusive) - min);
    // Rejection keeps every value equally likely.
    const uint64_t limit = (0x100000000ULL / span) * span;
    uint64_t r;
    do {
        r = next_u32();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

}  // namespace ld
