#pragma once
#include <cstdint>

namespace ld {

// The world's one random generator (PCG32): a run is reproducible from its seed on every platform.
class Random {
public:
    explicit Random(uint64_t seed = 1) { set_seed(seed); }
    void set_seed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint32_t next_u32();
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform integer in [min, max_exclusive); min when the range is empty.
    int range(int min, int max_exclusive);
    // Uniform float in [min, max].
    float range(float min, float max);

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
    uint64_t seed_ = 1;
};

}  // namespace ld
