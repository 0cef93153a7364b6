#pragma once
// Mesh recipes: solids made of lathed, lofted and extruded shapes (and boxes and balls), placed
// and merged into one triangle mesh that the game loads as an OBJ file. See tools/README.md.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ld::meshgen {

struct V3 {
    double x = 0, y = 0, z = 0;
};
struct V2 {
    double u = 0, v = 0;
};

struct Vertex {
    V3 position;
    V3 normal;
    V2 uv;
};

// A mesh in the game's axes (+X right, +Y up, +Z forward). A triangle (a, b, c) faces the side
// its corners' normals point to.
struct MeshData {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
};

// Throws recipe::Error naming the file, line and field of a mistake.
MeshData parse_mesh(std::string_view text, const std::string& display_name, const std::string& name);
MeshData load_mesh(const std::string& path);

// Wavefront OBJ text (X mirrored into the file's right-handed axes, as the game's reader expects).
std::string to_obj(const MeshData& mesh);

// The volume the triangles enclose: positive when every face looks outwards.
double signed_volume(const MeshData& mesh);

}  // namespace ld::meshgen
