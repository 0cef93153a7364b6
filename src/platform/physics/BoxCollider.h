#pragma once
#include "platform/physics/Collider.h"

namespace ld {

// A box around the collider's centre, `size` across in the object's local axes.
class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};

    Shape shape() const override;
};

}  // namespace ld
