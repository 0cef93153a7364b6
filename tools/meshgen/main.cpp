// ld_meshgen: builds one mesh recipe into an OBJ file, and optionally its manifest entry.
//   ld_meshgen RECIPE.mesh OUT.obj [--meta OUT.json]

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "MeshRecipe.h"
#include "RecipeReader.h"

namespace {

int usage() {
    std::cerr << "usage: ld_meshgen RECIPE.mesh OUT.obj [--meta OUT.json]\n";
    return 2;
}

// Writes through a temporary file so a failed run never leaves a half-written asset.
bool write_atomically(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    {
        // An existing .tmp file of that name is truncated, so leftovers of a failed run do not get
        // mixed into the new text.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f) return false;
    }
    // The block above has closed the stream, so its buffered text reaches the temporary file
    // before that file takes the final name.
    std::error_code ec;
    // With an error_code, rename reports failure through ec instead of throwing, which matters
    // because main catches only recipe::Error.
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string recipe_path = argv[1], out = argv[2];
    std::string meta;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // A trailing --meta without a path falls through to usage, and a repeated --meta keeps the
        // last path.
        if (a == "--meta" && i + 1 < argc)
            meta = argv[++i];
        else
            return usage();
    }
    try {
        const ld::meshgen::MeshData mesh = ld::meshgen::load_mesh(recipe_path);
        if (!write_atomically(out, ld::meshgen::to_obj(mesh))) {
            std::cerr << out << ": error: cannot write the mesh\n";
            return 1;
        }
        // The entry comes after the mesh, so a failed mesh write leaves the manifest entry
        // untouched.
        if (!meta.empty()) {
            // ordered_json keeps the keys in the order written here, where plain json would sort
            // them.
            const nlohmann::ordered_json entry = {
                {"name", "meshes/" + mesh.name},
                {"kind", "mesh"},
                {"file", "meshes/" + mesh.name + ".obj"},
                {"vertices", mesh.vertices.size()},
                {"triangles", mesh.triangles.size()},
            };
            if (!write_atomically(meta, entry.dump() + "\n")) {
                std::cerr << meta << ": error: cannot write the manifest entry\n";
                return 1;
            }
        }
    } catch (const ld::recipe::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
