#pragma once
// Mesh files in the Wavefront OBJ text format: v, vt, vn and f lines (polygons are fanned into
// triangles; negative indices count back); everything else (o, g, s, usemtl, mtllib) is ignored.
// OBJ files are right-handed with +Z towards the viewer: X is mirrored into our +Z-forward world,
// which keeps the picture and the winding, so a model facing +Z in its tool faces forward here.
// Texture rows run from the top here and from the bottom in OBJ, so v is flipped.
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Mesh.h"

namespace ld {

// On a malformed line returns none with an error naming the line.
std::shared_ptr<Mesh> parse_obj(std::string_view text, std::string& error);

}  // namespace ld
