/*
 * Settles the name of the first scene, checks that it is in the build list or has a scene file,
 * and only then loads it, so an unknown name gets an error listing the choices and not a plain
 * load failure.
 */
#include "app/StartScene.h"

#include <filesystem>

#include "platform/core/World.h"
#include "platform/io/SceneManager.h"

namespace ld {

namespace {
std::string scene_list(SceneManager& scenes) {
    std::string out;
    for (const SceneEntry& e : scenes.build_list()) out += (out.empty() ? "" : ", ") + e.name;
    return out.empty() ? "none" : out;
}
}  // namespace

bool load_start_scene(World& world, const std::string& asked, std::string& loaded,
                      std::string& error) {
    SceneManager& scenes = world.scenes();
    // Set before the checks, so it holds the name asked for even when loading fails.
    loaded = asked;
    if (loaded.empty()) {
        if (scenes.build_list().empty()) {
            error = "no scene given and the build list is empty";
            return false;
        }
        loaded = scenes.build_list().front().name;
    }
    // Scenes outside the build list can be opened by their file's name too.
    const std::filesystem::path file =
        std::filesystem::path(world.config().content_dir) / "scenes" / (loaded + ".json");
    // With an error code, a file check that fails counts as no file and does not throw.
    std::error_code ec;
    if (!scenes.index_of(loaded) && !std::filesystem::is_regular_file(file, ec)) {
        error = "no scene is called \"" + loaded + "\"; the scenes are: " + scene_list(scenes);
        return false;
    }
    if (!scenes.load_now(loaded)) {
        error = "the scene \"" + loaded + "\" cannot be loaded";
        return false;
    }
    return true;
}

}  // namespace ld
