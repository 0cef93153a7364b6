#pragma once
#include "platform/core/Math.h"

namespace ld {

// Something that owns the player's view and can be turned to face a point (scripts and tests aim
// the view with it; the view's owner keeps its own targets consistent).
class Aimable {
public:
    virtual ~Aimable() = default;
    virtual void aim_at(Vec3 world_point) = 0;
};

}  // namespace ld
