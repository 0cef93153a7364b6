/*
 * Merges an overriding JSON description onto a base one while tracking which file wrote what.
 * annotate marks freshly read descriptions first; merge_object then walks the overriding keys,
 * hands component and child lists to their own merges, which call it back for nested objects, and
 * updates the file marks last. file_of reads those marks for messages. The inputs are left as they
 * are and each merge returns a new value.
 */
#include "platform/io/JsonMerge.h"

#include <map>

#include "platform/io/JsonValues.h"

namespace ld::json_merge {

using json_values::text_or;

void annotate(Json& node, const std::string& file) {
    if (!node.is_object()) return;
    node["$file"] = file;
    if (auto it = node.find("components"); it != node.end() && it->is_array())
        for (Json& c : *it)
            if (c.is_object()) c["$file"] = file;
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (Json& c : *it) annotate(c, file);
}

std::string file_of(const Json& node, std::string_view key, const std::string& fallback) {
    if (!node.is_object()) return fallback;
    if (auto files = node.find("$files"); files != node.end()) {
        // A key listed in "$files" came from another file than the rest of the node, so it wins
        // over "$file".
        const std::string f = text_or(*files, key);
        if (!f.empty()) return f;
    }
    return text_or(node, "$file", fallback);
}

namespace {

// `out` took the keys of `over`: its "$file" becomes that of `over`, and each key that only `base`
// wrote keeps its own file in "$files".
void note_files(Json& out, const Json& base, const Json& over) {
    const std::string over_file = text_or(over, "$file");
    // Values without a file mark, such as the struct fields merged inside a component, get no
    // bookkeeping keys.
    if (over_file.empty()) return;
    const std::string base_file = text_or(base, "$file");
    Json files = Json::object();
    for (auto it = base.begin(); it != base.end(); ++it) {
        const std::string& k = it.key();
        if (k == "$file" || k == "$files" || over.contains(k)) continue;
        const std::string f = file_of(base, k, base_file);
        // Example: base from a.json has "x" and "y", over from b.json has "y". The result gets
        // "$file" b.json and "$files" {"x": a.json}; "y" needs no entry. file_of is asked for the
        // base's file, so marks survive a chain of merges.
        if (!f.empty() && f != over_file) files[k] = f;
    }
    out["$file"] = over_file;
    if (files.empty())
        out.erase("$files");
    else
        out["$files"] = std::move(files);
}

Json merge_components(const Json& base, const Json& over) {
    Json out = base.is_array() ? base : Json::array();
    if (!over.is_array()) return over;  // a malformed list is reported by the builder
    std::map<std::string, int> seen;
    for (const Json& entry : over) {
        const Json* type_value = json_values::find(entry, "type");
        if (!type_value || !type_value->is_string()) {
            out.push_back(entry);
            continue;
        }
        const std::string type = type_value->get<std::string>();
        // Counts the entries of this type met so far in `over`. With two "Box" entries in each
        // list, the second one has nth 1 and skips the first "Box" of `out` before it matches.
        const int nth = seen[type]++;
        int count = 0;
        // The size of the list stands for "no match".
        size_t index = out.size();
        for (size_t i = 0; i < out.size(); ++i)
            if (text_or(out[i], "type") == type && count++ == nth) {
                index = i;
                break;
            }
        const Json* remove = json_values::find(entry, "remove");
        // A removal that finds nothing to remove, or a malformed one, is reported by the builder.
        if (index == out.size()) {
            out.push_back(entry);
            continue;
        }
        if (remove && remove->is_boolean() && remove->get<bool>()) {
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        Json& target = out[index];
        // A copy of the entry before its keys change, since note_files must see which keys the
        // base had.
        const Json before = target;
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (it.key() == "$file" || it.key() == "$files") continue;
            Json& dst = target[it.key()];
            // Struct-valued fields merge too, so one value of a nested part can be overridden.
            if (dst.is_object() && it->is_object())
                dst = merge_object(dst, *it);
            else
                dst = *it;
        }
        note_files(target, before, entry);
    }
    return out;
}

Json merge_children(const Json& base, const Json& over) {
    Json out = base.is_array() ? base : Json::array();
    if (!over.is_array()) return over;
    for (const Json& child : over) {
        Json* target = nullptr;
        if (const Json* name = json_values::find(child, "name"); name && name->is_string())
            for (Json& c : out)
                if (const Json* n = json_values::find(c, "name"); n && *n == *name) {
                    // The pointer is used before `out` grows again; push_back could move the
                    // elements. With equal names in the base, the first one takes the override.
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
        else if (k == "parent" || k == "$file" || k == "$files")
            continue;
        else
            out[k] = *it;
    }
    note_files(out, base, over);
    return out;
}

}  // namespace ld::json_merge
