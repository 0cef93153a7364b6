#include "platform/io/JsonMerge.h"

#include <map>

namespace ld::json_merge {

void annotate(Json& node, const std::string& file) {
    if (!node.is_object()) return;
    node["$file"] = file;
    if (auto it = node.find("components"); it != node.end() && it->is_array())
        for (Json& c : *it)
            if (c.is_object()) c["$file"] = file;
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (Json& c : *it) annotate(c, file);
}

namespace {

Json merge_components(const Json& base, const Json& over) {
    Json out = base.is_array() ? base : Json::array();
    if (!over.is_array()) return over;  // a malformed list is reported by the builder
    std::map<std::string, int> seen;
    for (const Json& entry : over) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            out.push_back(entry);
            continue;
        }
        const std::string type = entry["type"].get<std::string>();
        const int nth = seen[type]++;
        int count = 0;
        size_t index = out.size();
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i].is_object() && out[i].value("type", std::string()) == type && count++ == nth) {
                index = i;
                break;
            }
        if (index == out.size()) {
            out.push_back(entry);
            continue;
        }
        if (entry.value("remove", false)) {
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        Json* target = &out[index];
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            Json& dst = (*target)[it.key()];
            // Struct-valued fields merge too, so one value of a nested part can be overridden.
            if (dst.is_object() && it->is_object() && it.key() != "$file")
                dst = merge_object(dst, *it);
            else
                dst = *it;
        }
    }
    return out;
}

Json merge_children(const Json& base, const Json& over) {
    Json out = base.is_array() ? base : Json::array();
    if (!over.is_array()) return over;
    for (const Json& child : over) {
        Json* target = nullptr;
        if (child.is_object() && child.contains("name") && child["name"].is_string())
            for (Json& c : out)
                if (c.is_object() && c.value("name", std::string()) == child["name"].get<std::string>()) {
                    target = &c;
                    break;
                }
        if (target)
            *target = merge_object(*target, child);
        else
            out.push_back(child);
    }
    return out;
}

}  // namespace

Json merge_object(const Json& base, const Json& over) {
    if (!base.is_object() || !over.is_object()) return over;
    Json out = base;
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string& k = it.key();
        if (k == "components")
            out[k] = merge_components(base.contains(k) ? base[k] : Json(), *it);
        else if (k == "children")
            out[k] = merge_children(base.contains(k) ? base[k] : Json(), *it);
        else if (k == "parent")
            continue;
        else
            out[k] = *it;
    }
    return out;
}

}  // namespace ld::json_merge
