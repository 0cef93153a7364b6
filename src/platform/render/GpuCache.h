#pragma once
// Copies of meshes and textures on the GPU, made when first drawn and refreshed when their
// version changes; a copy goes once nothing holds its asset any more. Renderer-internal.
#include <memory>
#include <unordered_map>

#include "platform/render/Gl.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace ld {

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    uint64_t version = 0;
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei index_count = 0;
    bool valid = false;  // a mesh with bad indices is never drawn
};

struct GpuTexture {
    std::weak_ptr<const Texture> source;
    uint64_t version = 0;
    GLuint id = 0;
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // The GPU copy of `mesh`; its VAO has the vertex attributes set and the instance attributes
    // enabled (the renderer points them at each batch's slice of its instance buffer).
    const GpuMesh* mesh(const std::shared_ptr<const Mesh>& mesh, GLuint instance_buffer);
    // A texture name ready to bind; none gives a white texel.
    GLuint texture(const std::shared_ptr<const Texture>& texture);
    GLuint white() const noexcept { return white_; }
    // Drops copies whose assets are gone.
    void sweep();
    size_t mesh_count() const noexcept { return meshes_.size(); }
    size_t texture_count() const noexcept { return textures_.size(); }

private:
    void upload(GpuMesh& g, const Mesh& m, GLuint instance_buffer);
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    GLuint white_ = 0;
};

// Per-instance data, as the scene shader reads it (attribute locations 3..9).
struct InstanceData {
    float model[16];
    float color[4];
    float emission[4];  // rgb, a = shininess
    float tiling[4];    // xy tiling, zw offset
};
void point_instance_attributes(GLintptr offset);

}  // namespace ld
