#pragma once
#include "platform/core/Assets.h"
#include "platform/physics/Collider.h"

namespace ld {

class Mesh;

// The triangles of a mesh asset as a fixed surface (walls, floors, furniture). Long triangles are
// split to about a metre so that bodies resting on them do not sink or drift. A mesh collider that
// moves with a body collides as the convex hull of its mesh.
class MeshCollider : public Collider {
public:
    Asset<Mesh> mesh;

    Shape shape() const override;
};

}  // namespace ld
