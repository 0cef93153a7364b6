#pragma once
#include <memory>
#include <string_view>

#include "platform/render/Mesh.h"

namespace ld {

// Unit-sized shapes centred on the origin, so an object's scale sizes them, with normals and UVs:
//   box       1 x 1 x 1
//   plane     1 x 1 in XZ at y = 0, facing +Y (floors, ceilings seen from below need doubleSided)
//   quad      1 x 1 in XY at z = 0, facing -Z: a viewer looking along +Z sees its front upright
//   cylinder  diameter 1, height 1, capped
//   sphere    diameter 1
//   capsule   diameter 1, height 2 (a character's size)
//   cone      base of diameter 1 at y = -0.5, apex at y = +0.5
//   torus     outer diameter 1 in XZ, tube diameter 0.3
//   wedge     a ramp in the unit box rising towards +Z (full height at z = +0.5)
//   stairs    a solid flight in the unit box rising towards +Z; "stairs" has 8 steps, "stairsN" N
// Front faces wind counter-clockwise on screen. Returns none for an unknown name.
std::shared_ptr<Mesh> make_primitive(std::string_view name);
std::shared_ptr<Mesh> make_box();
std::shared_ptr<Mesh> make_plane();
std::shared_ptr<Mesh> make_quad();
std::shared_ptr<Mesh> make_cylinder(int segments = 24);
std::shared_ptr<Mesh> make_sphere(int segments = 24, int rings = 16);
std::shared_ptr<Mesh> make_capsule(int segments = 24, int rings = 8);
std::shared_ptr<Mesh> make_cone(int segments = 24);
std::shared_ptr<Mesh> make_torus(int segments = 32, int sides = 16);
std::shared_ptr<Mesh> make_wedge();
std::shared_ptr<Mesh> make_stairs(int steps = 8);

// Builds meshes triangle by triangle. Triangles are oriented by their vertices' normals, so a
// generator states what faces outwards and never has to get the winding right by hand.
class MeshBuilder {
public:
    uint32_t vertex(Vec3 position, Vec3 normal, Vec2 uv);
    void triangle(uint32_t a, uint32_t b, uint32_t c);
    // Four corners in order around the edge.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // A flat quad with its own four vertices, UVs spanning 0..1 from `a` (top left) round to `d`.
    void flat_quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal);
    std::shared_ptr<Mesh> finish();

private:
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

}  // namespace ld
