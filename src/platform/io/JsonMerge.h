#pragma once
// How files combine: a template instance or a child template overrides its parent key by key.
// Components merge by type (the n-th entry of a type over the n-th of the same type), children
// merge by name, anything else replaces. Every object and component entry remembers the file that
// wrote it last ("$file"), so that messages name the right file.
#include <string>

#include <nlohmann/json.hpp>

namespace ld::json_merge {

using Json = nlohmann::ordered_json;

void annotate(Json& object_spec, const std::string& file);
Json merge_object(const Json& base, const Json& over);

}  // namespace ld::json_merge
