#pragma once
#include "platform/physics/Collider.h"

namespace ld {

// A ball of `radius` around the collider's centre; the object's largest scale sizes it.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    Shape shape() const override;
};

}  // namespace ld
