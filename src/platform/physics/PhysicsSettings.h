#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ld {

// The scene's physics settings, placed once in a scene: its gravity, and whether contacts and
// triggers go into the trace (for finding out why something did or did not touch).
class PhysicsSettings : public Component {
public:
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    bool trace_contacts = false;

    void awake() override;
};

}  // namespace ld
