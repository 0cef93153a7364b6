#pragma once
#include "platform/core/Component.h"

namespace ld {

// Turns its object slowly about the vertical, 15 degrees a second.
class RotateObject : public Component {
public:
    static constexpr float kDegreesPerSecond = 15.0f;

    void update() override;
};

}  // namespace ld
