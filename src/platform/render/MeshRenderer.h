#pragma once
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace ld {

// Draws a mesh at its object's transform with an inline material. Reuse a look through templates
// ("plaster_wall" with its colour and texture); objects that share a mesh, texture and flags are
// drawn together in one instanced draw whatever their colours, tiling and emission.
class MeshRenderer : public Component {
public:
    Asset<Mesh> mesh;                     // "primitives/box", "meshes/bed" (an OBJ file)
    Color color{1.0f, 1.0f, 1.0f, 1.0f};  // times the texture; alpha below 1 blends
    Asset<Texture> texture;               // none: plain colour
    Vec2 tiling{1.0f, 1.0f};              // texture repeats across the mesh's UVs
    Vec2 offset{0.0f, 0.0f};
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};  // light of its own (lamp shades, screens), rgb
    float emission_intensity = 1.0f;         // drive it with a lamp's flicker
    float shininess = 0.1f;                  // 0 matte .. 1 glossy highlights
    bool transparent = false;                // blend by alpha even when the colour is opaque
    bool double_sided = false;               // draw back faces too (thin planes, cloth)
    bool unlit = false;  // colour, texture and emission only (screens, the moon)

    bool blends() const noexcept { return transparent || color.a < 0.999f; }
    // The mesh's bounds in the world, recomputed only when the object moves or the mesh changes.
    void world_bounds(Vec3& min, Vec3& max) const;

    void on_enable() override;
    void on_disable() override;

private:
    friend class RenderScene;
    int slot_ = -1;
    mutable uint64_t bounds_transform_ = 0;
    mutable const Mesh* bounds_mesh_ = nullptr;
    mutable uint64_t bounds_mesh_version_ = 0;
    mutable Vec3 bounds_min_{0.0f}, bounds_max_{0.0f};
};

// A box through a matrix: the world box that holds the transformed local one.
void transform_bounds(const Mat4& m, Vec3 local_min, Vec3 local_max, Vec3& out_min, Vec3& out_max);

}  // namespace ld
