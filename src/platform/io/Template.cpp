/*
 * Turns a JSON object description into a finished Template by folding its parent chain into it.
 * Both entry points, by name and from text, parse the JSON and pass it to finish, which loads the
 * parent as an asset of its own, so a grandparent is already merged when the child sees it. A
 * failure returns null and leaves the reason in error.
 */
#include "platform/io/Template.h"

#include <algorithm>
#include <vector>

#include "platform/io/JsonMerge.h"
#include "platform/io/SceneBuilder.h"

namespace ld {

using Json = nlohmann::ordered_json;

// Defined here because the header only forward-declares the JSON type, and unique_ptr needs the
// whole type to delete it.
Template::~Template() = default;

namespace {
// Templates being resolved right now, to catch a parent chain that loops.
std::vector<std::string>& resolving() {
    // Holds parent names, each pushed before its nested load: if a names b and b names a, the
    // stack grows to b, a and the second b is refused.
    static std::vector<std::string> stack;
    return stack;
}

std::shared_ptr<Template> finish(Assets& assets, Json desc, const std::string& file, std::string& error,
                                 std::unique_ptr<Json>& out_description) {
    if (!desc.is_object()) {
        error = file + ": a template is one object description ({...})";
        return nullptr;
    }
    json_merge::annotate(desc, file);
    if (auto it = desc.find("parent"); it != desc.end()) {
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
        // Popped before the result is checked, so a failed load leaves no name behind to be taken
        // for a loop later.
        stack.pop_back();
        if (!base) {
            error = file + ": field \"parent\": " + perr;
            return nullptr;
        }
        // The child goes second so that its values override; its parent field is then dropped
        // because the result is already resolved.
        desc = json_merge::merge_object(base->description(), desc);
        desc.erase("parent");
    }
    out_description = std::make_unique<Json>(std::move(desc));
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
    Json desc;
    if (!read_json_file(*path, desc, error)) return nullptr;
    std::unique_ptr<Json> resolved;
    auto t = finish(assets, std::move(desc), *path, error, resolved);
    if (!t) return nullptr;
    t->description_ = std::move(resolved);
    t->file_ = *path;
    return t;
}

std::shared_ptr<Template> Template::from_json(Assets& assets, std::string_view text, std::string file,
                                              std::string& error) {
    Json desc;
    if (!parse_json_text(text, desc, error)) {
        error = file + ": " + error;
        return nullptr;
    }
    std::unique_ptr<Json> resolved;
    auto t = finish(assets, std::move(desc), file, error, resolved);
    if (!t) return nullptr;
    t->description_ = std::move(resolved);
    t->file_ = std::move(file);
    return t;
}

}  // namespace ld
