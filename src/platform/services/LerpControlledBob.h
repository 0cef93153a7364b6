#pragma once
#include <cstdint>

#include "platform/core/Sequence.h"

namespace ld {

template <class S>
class StructBuilder;

// The dip of the view on landing: an offset that goes from 0 down to `bob_amount` and back over
// twice `bob_duration`, one step per physics step. The owner lowers the camera by offset().
struct LerpControlledBob {
    static constexpr const char* kStructName = "LerpControlledBob";
    static void describe(StructBuilder<LerpControlledBob>& s);

    float bob_duration = 0.2f;  // seconds down, and again back up
    float bob_amount = 0.1f;    // metres at the bottom

    // A timed sequence for the owner to start. A newer dip takes over from an older one; a dip that
    // is stopped leaves the offset at 0, so the view is never left lowered.
    Task do_bob_cycle();
    float offset() const noexcept { return offset_; }

private:
    float offset_ = 0.0f;
    uint32_t newest_ = 0;
};

}  // namespace ld
