#include "platform/io/SceneManager.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/io/SceneBuilder.h"

namespace ld {

using Json = nlohmann::ordered_json;

SceneManager::SceneManager(World& world) : world_(world) {}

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

std::optional<int> SceneManager::index_of(std::string_view name) {
    const auto& l = build_list();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<SceneEntry> SceneManager::entry(std::string_view name) {
    if (auto i = index_of(name)) return list_[static_cast<size_t>(*i)];
    // A scene outside the build list can still be opened by name (tools, tests).
    const std::string file = "scenes/" + std::string(name) + ".json";
    if (std::filesystem::is_regular_file(std::filesystem::path(world_.config().content_dir) / file))
        return SceneEntry{std::string(name), file};
    return std::nullopt;
}

bool SceneManager::load(std::string_view name) {
    if (!entry(name)) {
        log_warn("no scene named \"", name, "\" in the build list; nothing is loaded");
        return false;
    }
    pending_ = Request{std::string(name), nullptr};
    return true;
}

bool SceneManager::load(int index) {
    const auto& l = build_list();
    if (index < 0 || index >= static_cast<int>(l.size())) {
        log_warn("no scene with build index ", index, "; nothing is loaded");
        return false;
    }
    return load(l[static_cast<size_t>(index)].name);
}

std::shared_ptr<const AsyncSceneLoad> SceneManager::load_async(std::string_view name) {
    if (!load(name)) return nullptr;
    pending_->op = std::make_shared<AsyncSceneLoad>();
    return pending_->op;
}

std::shared_ptr<const AsyncSceneLoad> SceneManager::load_async(int index) {
    if (!load(index)) return nullptr;
    pending_->op = std::make_shared<AsyncSceneLoad>();
    return pending_->op;
}

void SceneManager::apply_pending() {
    if (!pending_) return;
    Request r = std::move(*pending_);
    pending_.reset();
    load_now(r.name);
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

bool SceneManager::run_load(const std::string& name, const std::string* path, std::string_view text) {
    world_.destroy_scene_objects();
    SceneBuilder loader(world_);
    const auto roots = path ? loader.load_scene_file(*path) : loader.load_scene_text(text, name);
    active_name_ = name;
    active_index_ = index_of(name).value_or(-1);
    ++loads_;
    if (world_.trace().on())
        world_.trace().emit("scene", {{"name", name}, {"index", active_index_}, {"objects", static_cast<int>(roots.size())}});
    world_.notify_scene_loaded();
    return !roots.empty() || loader.issues().empty();
}

}  // namespace ld
