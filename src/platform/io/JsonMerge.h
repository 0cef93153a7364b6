#pragma once
// How files combine: a template instance or a child template overrides its parent key by key.
// Components merge by type (the n-th entry of a type over the n-th of the same type), children
// merge by name, anything else replaces. Every object and component entry remembers the file that
// wrote it ("$file") and, after a merge, the file of each key another file wrote ("$files"), so
// that messages name the right file.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ld::json_merge {

using Json = nlohmann::ordered_json;

void annotate(Json& object_spec, const std::string& file);
Json merge_object(const Json& base, const Json& over);
// The file that wrote `key` of an object or component entry; `fallback` when none is noted.
std::string file_of(const Json& node, std::string_view key, const std::string& fallback);

}  // namespace ld::json_merge
