#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ld {

class World;

struct SceneEntry {
    std::string name;
    std::string file;  // relative to the content folder
};

// The progress of a load started with load_async; done once the new scene's objects exist.
class AsyncSceneLoad {
public:
    bool is_done() const noexcept { return done_; }
    float progress() const noexcept { return done_ ? 1.0f : 0.0f; }

private:
    friend class SceneManager;
    bool done_ = false;
};

// Scenes by name and by their index in the build list (content/build.json). A load asked for
// during a frame happens at its end: everything but the objects kept across loads is destroyed,
// then the new scene is built; its components start before the next frame's steps. Requests are
// traced as "sceneLoad" {name, index, by, async}; each finished load as "scene".
class SceneManager {
public:
    explicit SceneManager(World& world);

    const std::vector<SceneEntry>& build_list();
    std::optional<int> index_of(std::string_view name);

    bool load(std::string_view name);
    bool load(int index);
    std::shared_ptr<const AsyncSceneLoad> load_async(std::string_view name);
    std::shared_ptr<const AsyncSceneLoad> load_async(int index);
    // The active scene again: by its build index when it has one, else from the file or text it
    // was loaded from (a scene opened by path in a tool or a test).
    bool load_active();

    // Loads at once: start-up, tools and tests.
    bool load_now(std::string_view name);
    bool load_file_now(const std::string& path, std::string name);
    bool load_text_now(std::string_view text, std::string name);

    int active_index() const noexcept { return active_index_; }
    const std::string& active_name() const noexcept { return active_name_; }
    int loads() const noexcept { return loads_; }

    // The world calls this at the end of each frame.
    void apply_pending();

private:
    struct Request {
        std::string name;
        std::shared_ptr<AsyncSceneLoad> op;
        bool again = false;  // the active scene from its own source
    };
    std::optional<SceneEntry> entry(std::string_view name);
    bool request(std::string_view name, int index, const char* by, bool async);
    bool run_load(const std::string& name, const std::string* path, std::string_view text);

    World& world_;
    bool list_read_ = false;
    std::vector<SceneEntry> list_;
    std::optional<Request> pending_;
    int active_index_ = -1;
    std::string active_name_;
    std::string active_path_;  // the file the active scene came from, or empty for text
    std::string active_text_;
    int loads_ = 0;
};

}  // namespace ld
