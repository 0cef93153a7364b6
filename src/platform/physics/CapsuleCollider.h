#pragma once
#include "platform/physics/Collider.h"

namespace ld {

enum class CapsuleAxis { X, Y, Z };

// A capsule `height` long from end to end (at least twice its radius) along one local axis.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    CapsuleAxis direction = CapsuleAxis::Y;

    Shape shape() const override;
};

}  // namespace ld
