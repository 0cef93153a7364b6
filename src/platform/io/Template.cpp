#include "platform/io/Template.h"

#include <algorithm>
#include <vector>

#include "platform/io/JsonMerge.h"
#include "platform/io/SceneLoader.h"

namespace ld {

using Json = nlohmann::ordered_json;

Template::~Template() = default;

namespace {
// Templates being resolved right now, to catch a parent chain that loops.
std::vector<std::string>& resolving() {
    static std::vector<std::string> stack;
    return stack;
}

std::shared_ptr<Template> finish(Assets& assets, Json spec, const std::string& file, std::string& error,
                                 std::unique_ptr<Json>& out_spec) {
    if (!spec.is_object()) {
        error = file + ": a template is one object description ({...})";
        return nullptr;
    }
    json_merge::annotate(spec, file);
    if (auto it = spec.find("parent"); it != spec.end()) {
        if (!it->is_string()) {
            error = file + ": field \"parent\": expected the name of a template";
            return nullptr;
        }
        const std::string parent = it->get<std::string>();
        auto& stack = resolving();
        if (std::find(stack.begin(), stack.end(), parent) != stack.end()) {
            error = file + ": field \"parent\": template \"" + parent + "\" inherits from itself";
            return nullptr;
        }
        stack.push_back(parent);
        std::string perr;
        Asset<Template> base = assets.load<Template>(parent, &perr);
        stack.pop_back();
        if (!base) {
            error = file + ": field \"parent\": " + perr;
            return nullptr;
        }
        spec = json_merge::merge_object(base->spec(), spec);
        spec.erase("parent");
    }
    out_spec = std::make_unique<Json>(std::move(spec));
    return std::make_shared<Template>();
}
}  // namespace

std::shared_ptr<Template> Template::load_asset(Assets& assets, std::string_view name, std::string& error) {
    const std::string rel = "templates/" + std::string(name);
    auto path = assets.resolve(rel, {".json"});
    if (!path) {
        error = "no template \"" + std::string(name) + "\" (looked for " + rel + ".json)";
        return nullptr;
    }
    Json spec;
    if (!read_json_file(*path, spec, error)) return nullptr;
    std::unique_ptr<Json> resolved;
    auto t = finish(assets, std::move(spec), *path, error, resolved);
    if (!t) return nullptr;
    t->spec_ = std::move(resolved);
    t->file_ = *path;
    return t;
}

std::shared_ptr<Template> Template::from_json(Assets& assets, std::string_view text, std::string file,
                                              std::string& error) {
    Json spec;
    if (!parse_json_text(text, spec, error)) {
        error = file + ": " + error;
        return nullptr;
    }
    std::unique_ptr<Json> resolved;
    auto t = finish(assets, std::move(spec), file, error, resolved);
    if (!t) return nullptr;
    t->spec_ = std::move(resolved);
    t->file_ = std::move(file);
    return t;
}

}  // namespace ld
