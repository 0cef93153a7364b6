#pragma once
// Drives a world headless from GoogleTest: load a scene, step frames with a chosen frame time,
// press buttons, and read what happened from the trace.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/core/World.h"
#include "platform/io/SceneBuilder.h"
#include "platform/io/Template.h"

namespace ld::test {

struct HarnessOptions {
    uint64_t seed = 1;
    std::string store_dir;    // empty: memory only
    std::string content_dir;  // empty: the game's content folder
    bool record_trace = true;
    int quality = -1;         // a quality level as --quality gives it; -1 the game's
};

class Harness {
public:
    static constexpr float kDefaultDt = 1.0f / 60.0f;

    explicit Harness(HarnessOptions options = {});
    ~Harness();

    World& world() { return *world_; }

    // Scenes: by name from content/, from a file (relative paths are under tests/fixtures), or text.
    bool load_scene(std::string_view name);
    bool load_scene_file(const std::string& path);
    bool load_scene_text(std::string_view json, std::string name = "inline");
    // A template from text, kept in the world's assets under `name`.
    Asset<Template> add_template(std::string_view name, std::string_view json);

    // Frames.
    void step(int frames = 1, float dt = kDefaultDt);
    // As many frames of `dt` as it takes for `seconds` to pass (the last one may overshoot).
    void run_for(double seconds, float dt = kDefaultDt);

    // Input. press(): held in the next frame only. hold()/release(): until told otherwise.
    void press(std::string_view button);
    void hold(std::string_view button);
    void release(std::string_view button);
    void axis(std::string_view name, float value);
    // A keyboard key, as the keyboard gives it (it also presses the on-screen buttons it stands for).
    void key(std::string_view name, bool down);
    // A finger down on the centre of a shown widget for one frame, then up (see tap_widget).
    void tap(std::string_view widget_path);

    // Objects by path ("Player/Camera") and their components.
    Object* find(std::string_view path) { return world_->find(path); }
    template <class T>
    T* get(std::string_view path) {
        Object* o = find(path);
        return o ? o->get_component<T>() : nullptr;
    }

    // The trace.
    const std::vector<TraceEvent>& events() const { return world_->trace().events(); }
    std::vector<const TraceEvent*> events(std::string_view type) const { return world_->trace().events(type); }
    void clear_events() { world_->trace().clear(); }
    std::vector<LoadIssue>& issues() { return world_->load_issues(); }

private:
    std::unique_ptr<World> world_;
    std::vector<std::string> taps_;
};

// A script of content/scripts/ ("game.txt"), parsed; a script that cannot be read or parsed fails
// the test and comes back empty.
Script content_script(const std::string& file);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace ld::test
