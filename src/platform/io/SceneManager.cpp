/*
 * Switches the world between scenes that are named in a build list or found as files under the
 * content folder. A load asked for during a frame goes through request, which checks the name and
 * puts it in a single pending slot; apply_pending later empties that slot and does the work. That
 * path and the immediate loads both lead to run_load, which destroys the old objects, builds the
 * new ones and records what is active. That record (name, index, and source path or text) is what
 * load_active uses to load the scene again.
 */
#include "platform/io/SceneManager.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/io/SceneBuilder.h"

namespace ld {

using Json = nlohmann::ordered_json;

SceneManager::SceneManager(World& world) : world_(world) {}

// The flag is set before the read, so a missing or malformed file is reported once and the list
// then stays empty. The list does not change after the first call, so references to it and to its
// names stay valid.
const std::vector<SceneEntry>& SceneManager::build_list() {
    if (list_read_) return list_;
    list_read_ = true;
    const std::string path = (std::filesystem::path(world_.config().content_dir) / "build.json").string();
    Json doc;
    std::string err;
    if (!read_json_file(path, doc, err)) {
        log_warn_once("build list " + path, "build list ", err);
        return list_;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        log_warn("build list ", path, ": field \"scenes\": expected a list of {\"name\", \"file\"}");
        return list_;
    }
    // A bad entry is skipped without leaving a gap, so indexes count accepted entries only: if the
    // second of three is bad, the third gets index 1.
    for (const Json& s : doc["scenes"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
            !s["file"].is_string()) {
            log_warn("build list ", path, ": field \"scenes\": entry ", s.dump(), " needs \"name\" and \"file\"");
            continue;
        }
        list_.push_back(SceneEntry{s["name"].get<std::string>(), s["file"].get<std::string>()});
    }
    return list_;
}

// When two entries share a name, the lower index wins.
std::optional<int> SceneManager::index_of(std::string_view name) {
    const auto& l = build_list();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<SceneEntry> SceneManager::entry(std::string_view name) {
    // Tests whether an index was found, not whether it is nonzero, so index 0 counts. The call has
    // also filled list_, which is why it can be read directly.
    if (auto i = index_of(name)) return list_[static_cast<size_t>(*i)];
    // A scene outside the build list can still be opened by name (tools, tests).
    const std::string file = "scenes/" + std::string(name) + ".json";
    if (std::filesystem::is_regular_file(std::filesystem::path(world_.config().content_dir) / file))
        return SceneEntry{std::string(name), file};
    return std::nullopt;
}

// An index of 0 or more is taken as already checked by the caller; with -1 the name must resolve
// through entry.
bool SceneManager::request(std::string_view name, int index, const char* by, bool async) {
    const bool ok = index >= 0 || entry(name).has_value();
    if (world_.trace().on())
        world_.trace().emit("sceneLoad", {{"name", name}, {"index", index}, {"by", by}, {"async", async}, {"ok", ok}});
    if (!ok) {
        log_warn("no scene named \"", name, "\" in the build list; nothing is loaded");
        return false;
    }
    // There is one slot, so a later request replaces one still waiting. The name is copied because
    // the caller's view may be gone when the load runs.
    pending_ = Request{std::string(name), async ? std::make_shared<AsyncSceneLoad>() : nullptr, false};
    return true;
}

bool SceneManager::load(std::string_view name) { return request(name, index_of(name).value_or(-1), "name", false); }

bool SceneManager::load(int index) {
    const auto& l = build_list();
    if (index < 0 || index >= static_cast<int>(l.size())) {
        if (world_.trace().on())
            world_.trace().emit("sceneLoad", {{"index", index}, {"by", "index"}, {"ok", false}});
        log_warn("no scene with build index ", index, "; nothing is loaded");
        return false;
    }
    return request(l[static_cast<size_t>(index)].name, index, "index", false);
}

std::shared_ptr<const AsyncSceneLoad> SceneManager::load_async(std::string_view name) {
    if (!request(name, index_of(name).value_or(-1), "name", true)) return nullptr;
    // The caller shares the very object that apply_pending marks as done.
    return pending_->op;
}

std::shared_ptr<const AsyncSceneLoad> SceneManager::load_async(int index) {
    const auto& l = build_list();
    if (index < 0 || index >= static_cast<int>(l.size())) {
        if (world_.trace().on())
            world_.trace().emit("sceneLoad", {{"index", index}, {"by", "index"}, {"async", true}, {"ok", false}});
        log_warn("no scene with build index ", index, "; nothing is loaded");
        return nullptr;
    }
    if (!request(l[static_cast<size_t>(index)].name, index, "index", true)) return nullptr;
    return pending_->op;
}

bool SceneManager::load_active() {
    if (active_index_ >= 0) return load(active_index_);
    if (active_name_.empty() && active_path_.empty()) {
        log_warn("no scene is active; nothing is loaded again");
        return false;
    }
    if (world_.trace().on())
        world_.trace().emit("sceneLoad", {{"name", active_name_}, {"index", -1}, {"by", "again"}, {"ok", true}});
    // Skips the name lookup, since a scene loaded from a path or from text may have no entry under
    // its name.
    pending_ = Request{active_name_, nullptr, true};
    return true;
}

void SceneManager::apply_pending() {
    if (!pending_) return;
    Request r = std::move(*pending_);
    // Emptied before loading, so that a load requested while this one runs waits for the next call
    // instead of being wiped.
    pending_.reset();
    if (r.again) {
        const std::string path = active_path_, text = active_text_;
        if (!path.empty())
            run_load(r.name, &path, {});
        else
            run_load(r.name, nullptr, text);
    } else {
        load_now(r.name);
    }
    if (r.op) r.op->done_ = true;
}

bool SceneManager::load_now(std::string_view name) {
    auto e = entry(name);
    if (!e) {
        log_warn("no scene named \"", name, "\"; nothing is loaded");
        return false;
    }
    const std::string path = (std::filesystem::path(world_.config().content_dir) / e->file).string();
    return run_load(e->name, &path, {});
}

bool SceneManager::load_file_now(const std::string& path, std::string name) { return run_load(name, &path, {}); }

bool SceneManager::load_text_now(std::string_view text, std::string name) { return run_load(name, nullptr, text); }

// Text is used only when path is null; the name then stands in for the file in reported issues.
bool SceneManager::run_load(const std::string& name, const std::string* path, std::string_view text) {
    world_.destroy_scene_objects();
    SceneBuilder loader(world_);
    const auto roots = path ? loader.load_scene_file(*path) : loader.load_scene_text(text, name);
    // Kept before they are replaced: `path` or `text` may be these very strings.
    std::string source_path = path ? *path : std::string();
    std::string source_text = path ? std::string() : std::string(text);
    active_path_ = std::move(source_path);
    active_text_ = std::move(source_text);
    active_name_ = name;
    // -1 for a scene outside the build list, which makes load_active fall back on the stored path
    // or text.
    active_index_ = index_of(name).value_or(-1);
    ++loads_;
    if (world_.trace().on())
        world_.trace().emit("scene", {{"name", name}, {"index", active_index_}, {"objects", static_cast<int>(roots.size())}});
    // Comes last, so that anything reading the manager in response sees the new name, index and
    // load count.
    world_.notify_scene_loaded();
    // False only when nothing was built and a problem was reported: three roots with two issues
    // count as success, and so does an empty scene without issues.
    return !roots.empty() || loader.issues().empty();
}

}  // namespace ld
