/*
 * Registers a renderer with its world's RenderScene while it is enabled, and keeps the world-space
 * box of its mesh. That box comes from the mesh's local bounds through transform_bounds, which
 * Light also uses for its rooms, and is held in mutable members until the transform or mesh
 * differs.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/render/RenderScene.h"

namespace ld {

// Works on centre and half size instead of eight corners. The result is exact for the transformed
// box, but can be looser than the mesh inside it.
void transform_bounds(const Mat4& m, Vec3 local_min, Vec3 local_max, Vec3& out_min, Vec3& out_max) {
    const Vec3 centre = 0.5f * (local_min + local_max);
    const Vec3 half = 0.5f * (local_max - local_min);
    const Vec3 c = Vec3(m * Vec4(centre, 1.0f));
    Vec3 e(0.0f);
    // Each column is where a local axis lands; absolute values add its reach whichever way it
    // points. A unit box turned 45 degrees about Y has e.x = 0.707 * 0.5 + 0.707 * 0.5 = 0.707.
    for (int col = 0; col < 3; ++col) e += glm::abs(Vec3(m[col])) * half[col];
    out_min = c - e;
    out_max = c + e;
}

void MeshRenderer::world_bounds(Vec3& min, Vec3& max) const {
    const Mesh* m = mesh.get();
    const uint64_t tv = object().transform_version();
    // The pointer catches a swapped mesh, the version a mesh changed in place. Code that edits a
    // mesh must raise its version and refresh its bounds, or the old box stays in use.
    if (tv != bounds_transform_ || m != bounds_mesh_ || (m && m->version != bounds_mesh_version_)) {
        bounds_transform_ = tv;
        bounds_mesh_ = m;
        bounds_mesh_version_ = m ? m->version : 0;
        // With no mesh the box shrinks to the object's position, so callers still get a valid
        // point.
        if (m)
            transform_bounds(object().local_to_world(), m->bounds_min, m->bounds_max, bounds_min_,
                             bounds_max_);
        else
            bounds_min_ = bounds_max_ = object().position();
    }
    min = bounds_min_;
    max = bounds_max_;
}

void MeshRenderer::on_enable() {
    world().service<RenderScene>().add(*this);
}
void MeshRenderer::on_disable() {
    world().service<RenderScene>().remove(*this);
}

LD_COMPONENT(MeshRenderer, c) {
    c.help("Draws a mesh with a material at its object's place");
    c.field("mesh", &MeshRenderer::mesh,
            "\"primitives/box\" (plane, quad, cylinder, sphere, capsule, cone, torus, "
            "wedge, stairs, stairsN) or an OBJ file \"meshes/NAME\"");
    c.field("color", &MeshRenderer::color,
            "Surface colour, times the texture; alpha below 1 blends");
    c.field("texture", &MeshRenderer::texture, "Surface image, e.g. \"textures/floorboards\"");
    c.field("tiling", &MeshRenderer::tiling, "How often the texture repeats across the mesh");
    c.field("offset", &MeshRenderer::offset, "Shift of the texture, in repeats");
    c.field("emission", &MeshRenderer::emission, "Light the surface gives off by itself");
    c.field("emissionIntensity", &MeshRenderer::emission_intensity,
            "Scale of the emission (a flicker drives it)");
    c.field("shininess", &MeshRenderer::shininess, "0 matte to 1 glossy");
    c.field("transparent", &MeshRenderer::transparent,
            "Blend by the texture's alpha even when the colour is opaque");
    c.field("doubleSided", &MeshRenderer::double_sided, "Draw the back faces too");
    c.field("unlit", &MeshRenderer::unlit, "Ignore lights: colour, texture and emission only");
}

}  // namespace ld
