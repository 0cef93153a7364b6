#pragma once
#include "platform/core/Component.h"

namespace ld {

// A full-screen blur over what its object's camera draws (the interface overlay stays sharp).
// `iterations` is real-valued, so it can grow smoothly with a dose: one blur pass per started unit
// (passes = the count rounded up; none at 0 or below), each spreading wider than the last.
class BlurEffect : public Component {
public:
    static constexpr int kMaxPasses = 32;  // keeps a runaway count from stalling the frame

    float iterations = 3.0f;
    float spread = 0.6f;  // how much wider each pass reaches, in texels of the half-size image

    static int passes_for(float iterations);
    int passes() const { return passes_for(iterations); }
};

}  // namespace ld
