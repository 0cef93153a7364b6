#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

// Turns its camera smoothly towards a target every frame: a quarter of the remaining angle per
// 1/16 s of frame time, so it slows as it closes in; at 4 frames a second or fewer it snaps.
// The capture cameras look at the player's death with it.
class DeadCamera : public Component {
public:
    Ref<Object> target;

    void update() override;
};

}  // namespace ld
