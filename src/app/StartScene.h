#pragma once
#include <string>

namespace ld {

class World;

// Loads the scene a run starts with: `asked`, or else the first of the build list, whose name
// goes into `loaded`. A name that names no scene is an error that lists the build list's scenes.
bool load_start_scene(World& world, const std::string& asked, std::string& loaded,
                      std::string& error);

}  // namespace ld
