/*
 * Plays the landing dip as a coroutine that writes one offset per physics step: a straight ramp
 * down, then one back up. A counter marks the newest dip, and older ones give way to it.
 */
#include "platform/services/LerpControlledBob.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace ld {

void LerpControlledBob::describe(StructBuilder<LerpControlledBob>& s) {
    s.field("bobDuration", &LerpControlledBob::bob_duration, "Seconds down, and again back up");
    s.field("bobAmount", &LerpControlledBob::bob_amount, "Metres the view dips");
}

Task LerpControlledBob::do_bob_cycle() {
    const uint32_t me = ++newest_;
    // Runs when the dip ends, is stopped, or ends with its owner.
    struct Rest {
        LerpControlledBob& bob;
        uint32_t me;
        ~Rest() {
            // An older dip that ends late must not wipe out the offset of the one that replaced
            // it.
            if (bob.newest_ == me) bob.offset_ = 0.0f;
        }
    } rest{*this, me};
    const int steps = std::max(1, static_cast<int>(std::lround(bob_duration / Time::kFixedStep)));
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < steps; ++i) {
            if (newest_ != me) co_return;
            const float share = static_cast<float>(i) / static_cast<float>(steps);
            // With 4 steps the shares run 0, 0.25, 0.5, 0.75, then 1, 0.75, 0.5, 0.25; the closing
            // 0 comes from Rest.
            offset_ = bob_amount * (half == 0 ? share : 1.0f - share);
            co_await next_fixed_step();
        }
}

}  // namespace ld
