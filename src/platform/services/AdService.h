#pragma once
#include "platform/core/Component.h"

namespace ld {

// The advertising service the game asks for a full-screen interstitial at each day restart. The
// caller never waits for it: whether and when something is shown is the service's own business.
class AdService : public Component {
public:
    virtual void RequestInterstitial() = 0;
    // Something is on screen now.
    virtual bool Showing() const = 0;
};

}  // namespace ld
