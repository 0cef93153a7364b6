// A mesh file in the OBJ text format.
#include <cmath>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "platform/render/ObjFile.h"

LD_FUZZ_TARGET(obj) {
    std::string error;
    auto mesh = ld::parse_obj(ld::fuzz::text(data, size), error);
    if (!mesh) return;
    // What the renderer and the colliders rely on.
    for (uint32_t i : mesh->indices)
        if (i >= mesh->positions.size()) std::abort();
    if (mesh->normals.size() != mesh->positions.size() || mesh->uvs.size() != mesh->positions.size()) std::abort();
    for (const ld::Vec3& p : mesh->positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
}
