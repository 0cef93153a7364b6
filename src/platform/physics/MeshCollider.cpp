/*
 * Describes a mesh collider as a mesh pointer with its version, and registers its fields.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Registry.h"
#include "platform/render/Mesh.h"

namespace ld {

Collider::Shape MeshCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Mesh;
    s.mesh = mesh.get();
    // With no mesh the kind is still Mesh and the version is 0, so the kind alone does not promise
    // triangles.
    s.mesh_version = mesh ? mesh->version : 0;
    return s;
}

LD_COMPONENT(MeshCollider, c) {
    c.help("The triangles of a mesh as a fixed collision surface");
    c.field("isTrigger", &MeshCollider::is_trigger, "Reports what touches its surface instead of colliding");
    c.field("center", &MeshCollider::center, "Offset of the mesh in the object's local space");
    c.field("mesh", &MeshCollider::mesh, "The mesh asset, e.g. \"primitives/box\" or \"meshes/kitchen\"");
}

}  // namespace ld
