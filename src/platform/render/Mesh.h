#pragma once
// Triangle meshes on the CPU side: drawn by the renderer, used by static mesh colliders.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Math.h"

namespace ld {

class Mesh : public AssetBase {
public:
    static constexpr const char* kAssetKind = "mesh";
    // "primitives/box", "primitives/cylinder", ... (Primitives.h) or an OBJ file "meshes/NAME"
    // (ObjFile.h).
    static std::shared_ptr<Mesh> load_asset(Assets& assets, std::string_view name,
                                            std::string& error);

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;  // triangles
    Vec3 bounds_min{0.0f};
    Vec3 bounds_max{0.0f};
    uint64_t version = 1;

    void compute_bounds();
    size_t triangle_count() const { return indices.size() / 3; }
};

}  // namespace ld
