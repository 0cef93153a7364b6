/*
 * Reads a JSON object of texts into a table looked up by key. Both entry points parse a document
 * and let read check its shape and fill a local map, which moves into the new table only when that
 * succeeds; a failure returns null with the reason in error.
 */
#include "platform/io/TextTable.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/io/SceneBuilder.h"

namespace ld {

namespace {
using Json = nlohmann::ordered_json;

std::shared_ptr<TextTable> read(const Json& doc, const std::string& file, std::string& error,
                                std::map<std::string, std::string, std::less<>>& lines) {
    // The order matters: indexing a const JSON value needs an object that has the key. An empty
    // lines object passes and gives a table of size 0.
    if (!doc.is_object() || !doc.contains("lines") || !doc["lines"].is_object()) {
        error = file + ": field \"lines\": needs an object of texts by key";
        return nullptr;
    }
    for (auto it = doc["lines"].begin(); it != doc["lines"].end(); ++it) {
        if (!it->is_string()) {
            log_warn(file, ": line \"", it.key(), "\": needs a text; the line is left out");
            continue;
        }
        lines[it.key()] = it->get<std::string>();
    }
    return std::make_shared<TextTable>();
}
}  // namespace

std::shared_ptr<TextTable> TextTable::from_json(std::string_view text, const std::string& file, std::string& error) {
    Json doc;
    if (!parse_json_text(text, doc, error)) {
        error = file + ": " + error;
        return nullptr;
    }
    std::map<std::string, std::string, std::less<>> lines;
    auto t = read(doc, file, error, lines);
    if (!t) return nullptr;
    t->lines_ = std::move(lines);
    t->file_ = file;
    return t;
}

std::shared_ptr<TextTable> TextTable::load_asset(Assets& assets, std::string_view name, std::string& error) {
    auto path = assets.resolve(name, {".json"});
    if (!path) {
        error = "no text table \"" + std::string(name) + "\" (looked for " + std::string(name) + ".json)";
        return nullptr;
    }
    Json doc;
    if (!read_json_file(*path, doc, error)) return nullptr;
    std::map<std::string, std::string, std::less<>> lines;
    auto t = read(doc, *path, error, lines);
    if (!t) return nullptr;
    t->lines_ = std::move(lines);
    t->file_ = *path;
    return t;
}

// The pointer leads into the table's own map, so it must not outlive the table. A key with an
// empty text gives a pointer to that text, not null.
const std::string* TextTable::find(std::string_view key) const {
    auto it = lines_.find(key);
    return it == lines_.end() ? nullptr : &it->second;
}

}  // namespace ld
