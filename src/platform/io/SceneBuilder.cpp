/*
 * Turns scene text and templates into objects in a world, in two passes. The first walks the JSON,
 * creates objects and components and sets what belongs to the object itself, while component
 * fields are queued. The second fills those fields once the whole tree exists, so a reference may
 * name an object written further down. Both passes run between the world's begin_build and
 * end_build. A bad value becomes an issue and the load goes on; the JSON must stay in place until
 * the second pass is over, because the queue points into it.
 */
#include "platform/io/SceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/JsonMerge.h"
#include "platform/io/JsonValues.h"
#include "platform/io/Template.h"

namespace ld {

using Json = nlohmann::ordered_json;

// Empty parts are left out, so a full message reads: a.json: object "Door": field "layer": no
// layer 99.
std::string LoadIssue::to_string() const {
    std::string s = file;
    if (!object.empty()) s += ": object \"" + object + "\"";
    if (!field.empty()) s += ": field \"" + field + "\"";
    return s + ": " + message;
}

// ---- Building -----------------------------------------------------------------------------

struct SceneBuilder::Impl {
    World& world;
    std::vector<LoadIssue>& issues;
    // A deque, because push_back leaves its elements where they are. In a vector, the next
    // template copy could move the descriptions and leave the queued entries dangling.
    std::deque<Json> owned;          // merged descriptions the pending fields point into
    std::vector<Object*> roots;      // roots built by this load, searched first for paths

    struct Pending {
        Ref<Component> component;
        // Points into the scene document, a template's description or `owned`, whichever the
        // object was built from. That JSON must neither change nor go away before apply_pending
        // has run.
        const Json* entry;
        Ref<Object> scope;  // relative paths start here; none: the scene's roots
        std::string file;
    };
    std::vector<Pending> pending;

    // The root of each template copy made by this load, with the file that asked for the copy
    // (none for a copy made at run time).
    std::vector<std::pair<const Object*, std::string>> copies;
    // The templates whose copies are being built, outermost first: a copy inside one of them is
    // a loop.
    std::vector<std::string> copying;
    // Set when a template is instantiated directly; build compares addresses with it to recognise
    // the root of that copy.
    const Json* runtime_template = nullptr;

    // Records a problem in two places. The list of this load gets every report; the world's list
    // and the log get a report only when no earlier one has the same origin. A mistake in a
    // template copied five times thus appears five times in the first and once in the second.
    void issue(std::string file, const Object* o, std::string field, std::string message,
               bool outside_reference = false) {
        LoadIssue i{std::move(file), o ? o->path() : std::string(), std::move(field), std::move(message),
                    outside_reference, {}};
        i.origin = origin_of(i, o);
        issues.push_back(i);
        std::vector<LoadIssue>& all = world.load_issues();
        for (const LoadIssue& seen : all)
            if (seen.origin == i.origin) return;
        log_warn(i.to_string());
        all.push_back(std::move(i));
    }

    // A mistake written in a template file is placed by its path inside the innermost copy that
    // another file asked for, so that every copy of it shows the same mistake.
    std::string origin_of(const LoadIssue& i, const Object* o) const {
        // Example: scene S copies template T as "A" and as "B", and T has a mistake on its child
        // "Arm". Walking up from either "Arm" reaches a copy asked for by S, not T, so both become
        // "~/Arm" and compare equal.
        std::string where = i.object;
        for (const Object* a = o; a; a = a->parent()) {
            const auto c = std::find_if(copies.begin(), copies.end(), [a](const auto& e) { return e.first == a; });
            // A copy asked for by the very file that holds the mistake is passed over: there the
            // mistake belongs to that one copy, and its own place in the file matters. The walk
            // goes on to a copy further out, if there is one; otherwise the full path stays.
            if (c == copies.end() || c->second == i.file) continue;
            where = "~";
            // The walk goes from the object upwards, so each name is put in right after "~", in
            // front of the names below it: "~/Hand" becomes "~/Arm/Hand".
            for (const Object* b = o; b != a; b = b->parent()) where.insert(1, "/" + b->name());
            break;
        }
        return i.file + '\n' + where + '\n' + i.field + '\n' + i.message;
    }

    Object* build(const Json& in_node, Object* parent, Object* scope, const std::string& in_file);
    void apply_transform(Object& o, const Json& node, const std::string& file);
    void apply_pending();
    Object* resolve_path(std::string_view path, Object* scope) const;
    bool read_value(const Json& v, const FieldType& t, void* addr, Object* scope, const std::string& file,
                    const Object* owner, const std::string& field);
};

namespace {
// A key that build learns to read must be added here too, or it is reported as unknown although it
// takes effect.
const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "static", "position", "rotation", "scale",
                                   "template", "components", "children", "$file", "$files", "note"};

bool is_object_key(const std::string& k) {
    for (const char* key : kObjectKeys)
        if (k == key) return true;
    return false;
}

using json_merge::file_of;
using json_values::describe;
using json_values::read_color;
using json_values::read_float;
using json_values::read_floats;
using json_values::read_int;
using json_values::read_rotation;
using json_values::text_or;

}  // namespace

// Finds the object a reference names, or null. Inside a template copy a plain path starts at the
// copy's root; elsewhere, or after a leading "/", it starts at the roots.
Object* SceneBuilder::Impl::resolve_path(std::string_view path, Object* scope) const {
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
        scope = nullptr;
    }
    if (scope) {
        if (path.empty() || path == ".") return scope;
        // There is no second try from the roots, so a path missing in the copy is not silently
        // matched by an object of the same name elsewhere.
        return scope->find_child(path);
    }
    const size_t slash = path.find('/');
    // "Door/Knob" splits into "Door" and "Knob"; without a slash the whole path is the root's
    // name.
    const std::string_view first = path.substr(0, slash);
    for (Object* r : roots) {
        if (!r->alive() || r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        // With two roots of the same name, the one that lacks the rest of the path is passed over
        // for the next.
        if (Object* o = r->find_child(path.substr(slash + 1))) return o;
    }
    // Roots of this load had the first chance; now objects that were in the world before can
    // match.
    return world.find(path);
}

// Converts one JSON value as the field type directs and writes it to `addr`, calling itself for
// struct members and list elements. A misfit is reported here, with the field's full path, and
// gives false; the result is needed just to carry failure up through nested values.
bool SceneBuilder::Impl::read_value(const Json& v, const FieldType& t, void* addr, Object* scope,
                                   const std::string& file, const Object* owner, const std::string& field) {
    auto fail = [&](const std::string& expected) {
        issue(file, owner, field, "expected " + expected + ", found " + describe(v));
        return false;
    };
    switch (t.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) return fail("true or false");
            *static_cast<bool*>(addr) = v.get<bool>();
            return true;
        case FieldKind::Int:
            if (!read_int(v, *static_cast<int*>(addr))) return fail("a whole number from -2147483648 to 2147483647");
            return true;
        case FieldKind::Float:
            if (!read_float(v, *static_cast<float*>(addr))) return fail("a number (of at most about 3.4e38)");
            return true;
        case FieldKind::String:
            if (!v.is_string()) return fail("text");
            *static_cast<std::string*>(addr) = v.get<std::string>();
            return true;
        case FieldKind::Vec2:
            if (!read_floats(v, &static_cast<Vec2*>(addr)->x, 2)) return fail("[x, y]");
            return true;
        case FieldKind::Vec3:
            if (!read_floats(v, &static_cast<Vec3*>(addr)->x, 3)) return fail("[x, y, z]");
            return true;
        case FieldKind::Vec4:
            if (!read_floats(v, &static_cast<Vec4*>(addr)->x, 4)) return fail("[x, y, z, w]");
            return true;
        case FieldKind::Quat:
            if (!read_rotation(v, *static_cast<Quat*>(addr)))
                return fail("Euler angles in degrees [x, y, z] or a quaternion [x, y, z, w]");
            return true;
        case FieldKind::Color:
            if (!read_color(v, *static_cast<Color*>(addr))) return fail("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
            return true;
        case FieldKind::LayerMask: {
            LayerMask m;
            if (v.is_number_integer()) {
                // Bits as a number, -1 for all of them.
                const bool fits = v.is_number_unsigned()
                                      ? v.get<uint64_t>() <= std::numeric_limits<uint32_t>::max()
                                      : v.get<int64_t>() >= std::numeric_limits<int32_t>::min();
                if (!fits) return fail("a list of layer names");
                // The conversion keeps the low 32 bits: -1 sets all of them, -2 all but bit 0.
                m.bits = static_cast<uint32_t>(v.get<int64_t>());
            } else if (v.is_string() && v.get<std::string>() == "Everything") {
                m = LayerMask::everything();
            } else if (v.is_string() && v.get<std::string>() == "Default layers") {
                m = layers::default_raycast();
            } else if (v.is_array()) {
                for (const Json& n : v) {
                    const auto layer = n.is_string() ? layers::find(n.get<std::string>()) : std::nullopt;
                    if (!layer) return fail("a list of layer names");
                    // Each layer index becomes one bit: index 3 adds 8.
                    m.bits |= 1u << *layer;
                }
            } else {
                return fail("a list of layer names, \"Everything\" or \"Default layers\"");
            }
            *static_cast<LayerMask*>(addr) = m;
            return true;
        }
        case FieldKind::Enum: {
            // A number is an index into the names: with three names 0, 1 and 2 are valid, and 1.0
            // counts as 1.
            if (v.is_number()) {
                int i = -1;
                if (!read_int(v, i) || i < 0 || i >= static_cast<int>(t.enum_names.size()))
                    return fail("one of the values of " + t.name);
                t.set_enum(addr, i);
                return true;
            }
            // Text that matches no name falls through to the message below, which lists the valid
            // ones.
            if (v.is_string())
                for (size_t i = 0; i < t.enum_names.size(); ++i)
                    if (t.enum_names[i] == v.get<std::string>()) {
                        t.set_enum(addr, static_cast<int>(i));
                        return true;
                    }
            std::string names;
            for (const auto& n : t.enum_names) names += (names.empty() ? "" : ", ") + n;
            return fail("one of " + names);
        }
        case FieldKind::Curve: {
            if (!v.is_array()) return fail("a list of [time, value] keys");
            std::vector<CurveKey> keys;
            std::vector<Vec2> points;
            // One key with tangents decides for the whole curve. [[0, 0], [1, 1, 0, 2]] is built
            // from `keys`, where the first key has tangents of 0; with two-number keys alone,
            // `points` goes to Curve::smooth. Both lists are filled because the choice is known
            // only at the end.
            bool tangents = false;
            for (const Json& k : v) {
                float f[4];
                if (read_floats(k, f, 2)) {
                    points.push_back({f[0], f[1]});
                    keys.push_back({f[0], f[1], 0, 0});
                } else if (read_floats(k, f, 4)) {
                    tangents = true;
                    points.push_back({f[0], f[1]});
                    keys.push_back({f[0], f[1], f[2], f[3]});
                } else {
                    return fail("keys [time, value] or [time, value, in tangent, out tangent]");
                }
            }
            *static_cast<Curve*>(addr) = tangents ? Curve(std::move(keys)) : Curve::smooth(std::move(points));
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return true;  // none, as written
            if (!v.is_string()) return fail("the path of an object");
            Object* o = resolve_path(v.get<std::string>(), scope);
            if (!o) {
                // An empty text has already returned above, so front() has a character to read.
                // The last argument marks a path that was written from the roots.
                issue(file, owner, field, "no object at \"" + v.get<std::string>() + "\"; the reference is none",
                      v.get<std::string>().front() == '/');
                return false;
            }
            if (t.kind == FieldKind::ObjectRef) {
                t.set_object(addr, o);
                return true;
            }
            // The path names an object; the component is then looked up on it by the field's type.
            Component* c = t.find_on(*o);
            if (!c) {
                issue(file, owner, field, "object \"" + o->path() + "\" has no " + Registry::name_of(*t.component_type) +
                                              "; the reference is none");
                return false;
            }
            t.set_component(addr, c);
            return true;
        }
        case FieldKind::Asset: {
            if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return true;
            if (!v.is_string()) return fail(std::string("the name of a ") + t.name);
            std::string err;
            auto a = t.load(world.assets(), v.get<std::string>(), err);
            if (!a) {
                issue(file, owner, field, err + "; the reference is none");
                return false;
            }
            t.set_asset(addr, std::move(a));
            return true;
        }
        case FieldKind::Struct: {
            if (!v.is_object()) return fail("an object of fields of " + t.name);
            bool ok = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (it.key() == "$file") continue;
                const FieldInfo* f = t.struct_info->find(it.key());
                if (!f) {
                    issue(file, owner, field + "." + it.key(), t.name + " has no such field");
                    ok = false;
                    continue;
                }
                // &= still evaluates the right side after a failure, so one load reports the
                // mistakes of all members. The name grows on the way down, as in
                // "Type.part.value".
                ok &= read_value(*it, *f->type, f->address(addr), scope, file, owner, field + "." + it.key());
            }
            return ok;
        }
        case FieldKind::List: {
            if (!v.is_array()) return fail("a list");
            // Resized before any element is read, as list_at needs the elements in place. The
            // file's count replaces the old one, even when an element turns out to be wrong.
            t.list_resize(addr, v.size());
            bool ok = true;
            for (size_t i = 0; i < v.size(); ++i)
                ok &= read_value(v[i], *t.element, t.list_at(addr, i), scope, file, owner,
                                 field + "[" + std::to_string(i) + "]");
            return ok;
        }
    }
    // Every case above returns, so this is reached only by a kind that has no case.
    return false;
}

// Each of the three keys is optional, and a missing or wrong one leaves that part of the object's
// transform untouched.
void SceneBuilder::Impl::apply_transform(Object& o, const Json& node, const std::string& file) {
    if (auto it = node.find("position"); it != node.end()) {
        Vec3 p;
        if (read_floats(*it, &p.x, 3))
            o.set_local_position(p);
        else
            issue(file_of(node, "position", file), &o, "position", "expected [x, y, z], found " + describe(*it));
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        Quat q;
        if (read_rotation(*it, q))
            o.set_local_rotation(q);
        else
            issue(file_of(node, "rotation", file), &o, "rotation",
                  "expected Euler angles in degrees [x, y, z], found " + describe(*it));
    }
    if (auto it = node.find("scale"); it != node.end()) {
        Vec3 s;
        float uniform = 0.0f;
        // A single number scales all axes alike: 2 gives (2, 2, 2).
        if (read_float(*it, uniform))
            o.set_local_scale(Vec3(uniform));
        else if (read_floats(*it, &s.x, 3))
            o.set_local_scale(s);
        else
            issue(file_of(node, "scale", file), &o, "scale", "expected [x, y, z] or a number, found " + describe(*it));
    }
}

// Creates the object of one description, then its components and, by recursion, its children.
// Returns null when the object is left out. `parent` is null for a root, `scope` is the root of
// the nearest surrounding template copy or null, and `in_file` is the file to blame when the
// description carries no mark of its own.
Object* SceneBuilder::Impl::build(const Json& in_node, Object* parent, Object* scope, const std::string& in_file) {
    if (!in_node.is_object()) {
        issue(in_file, parent, "children", "expected an object description, found " + describe(in_node));
        return nullptr;
    }
    const std::string file = file_of(in_node, "", in_file);
    const Json* node = &in_node;
    bool instance_root = false;
    // Popped on the way out: only the templates around this object count for a loop.
    struct Copying {
        // Stays null until the name has been pushed, so the early returns before that pop nothing.
        std::vector<std::string>* names = nullptr;
        ~Copying() {
            if (names) names->pop_back();
        }
    } copying_guard;
    if (auto it = node->find("template"); it != node->end()) {
        const std::string name = text_or(*node, "name");
        if (!it->is_string()) {
            issue(file, parent, "template", "expected the name of a template; object \"" + name + "\" is left out");
            return nullptr;
        }
        const std::string tname = it->get<std::string>();
        // If A holds a copy of B and B a copy of A, the list is A, B when A comes up again, and
        // the recursion ends here. Two copies of A side by side are fine, since the first is
        // popped before the second begins.
        if (std::find(copying.begin(), copying.end(), tname) != copying.end()) {
            issue(file, parent, "template",
                  "template \"" + tname + "\" contains a copy of itself; object \"" + name + "\" is left out");
            return nullptr;
        }
        std::string err;
        Asset<Template> t = world.assets().load<Template>(tname, &err);
        if (!t) {
            issue(file, parent, "template", err + "; object \"" + name + "\" is left out");
            return nullptr;
        }
        copying.push_back(tname);
        copying_guard.names = &copying;
        // The instance's own keys override the template's. The result is kept in `owned` because
        // queued component fields point into it long after this call returns.
        owned.push_back(json_merge::merge_object(t->description(), *node));
        node = &owned.back();
        instance_root = true;
    }
    // The file that wrote a key of this object: a copy's own keys are the copying file's, the
    // rest its template's.
    auto at = [&](std::string_view key) { return file_of(*node, key, file); };
    std::string name = "Object";
    if (auto it = node->find("name"); it != node->end()) {
        // Problems up to this point are reported on the parent, as the object does not exist yet.
        if (it->is_string())
            name = it->get<std::string>();
        else
            issue(at("name"), parent, "name", "expected text, found " + describe(*it));
    }
    Object& o = world.create_object(name, parent);
    if (!parent) roots.push_back(&o);
    // From here down, plain paths start at this copy, and that includes fields the copying file
    // overrides on it. To reach an object outside, such a path has to begin with "/". A copy
    // nested inside sets a scope of its own for its subtree.
    if (instance_root) {
        scope = &o;
        copies.emplace_back(&o, file);
    } else if (&in_node == runtime_template) {
        copies.emplace_back(&o, std::string());
    }

    // An unknown key is reported, but the object is still built with the rest.
    for (auto it = node->begin(); it != node->end(); ++it)
        if (!is_object_key(it.key())) issue(at(it.key()), &o, it.key(), "objects have no such field");

    if (auto it = node->find("tag"); it != node->end()) {
        if (it->is_string())
            o.set_tag(it->get<std::string>());
        else
            issue(at("tag"), &o, "tag", "expected text, found " + describe(*it));
    }
    if (auto it = node->find("layer"); it != node->end()) {
        // Stays empty for an unknown name, an index outside 0 to layers::kCount - 1 or a value of
        // another type, so one report covers them.
        std::optional<int> layer;
        int index = -1;
        if (it->is_string())
            layer = layers::find(it->get<std::string>());
        else if (read_int(*it, index) && index >= 0 && index < layers::kCount)
            layer = index;
        if (layer)
            o.set_layer(*layer);
        else
            issue(at("layer"), &o, "layer", "no layer " + describe(*it));
    }
    if (auto it = node->find("static"); it != node->end()) {
        if (it->is_boolean())
            o.set_static(it->get<bool>());
        else
            issue(at("static"), &o, "static", "expected true or false, found " + describe(*it));
    }
    apply_transform(o, *node, file);
    if (auto it = node->find("active"); it != node->end()) {
        if (it->is_boolean())
            o.set_active(it->get<bool>());
        else
            issue(at("active"), &o, "active", "expected true or false, found " + describe(*it));
    }

    if (auto it = node->find("components"); it != node->end()) {
        if (!it->is_array()) {
            issue(at("components"), &o, "components", "expected a list of components");
        } else {
            for (const Json& entry : *it) {
                // The file of the entry itself comes first, then the file that wrote the list; in
                // a merged list the entries can come from different files.
                const std::string cfile = file_of(entry, "", at("components"));
                const Json* type_value = json_values::find(entry, "type");
                if (!type_value || !type_value->is_string()) {
                    issue(cfile, &o, "components", "each component is {\"type\": \"Name\", ...}; found " + describe(entry));
                    continue;
                }
                const std::string type = type_value->get<std::string>();
                const std::string tfile = file_of(entry, "type", cfile);
                // Merging has already taken out each removal that found its component, so a true
                // "remove" seen here matched nothing. False or a malformed value does not stop the
                // component from being added.
                if (const Json* remove = json_values::find(entry, "remove")) {
                    if (!remove->is_boolean()) {
                        issue(file_of(entry, "remove", cfile), &o, type + ".remove",
                              "expected true or false, found " + describe(*remove));
                    } else if (remove->get<bool>()) {
                        issue(file_of(entry, "remove", cfile), &o, type + ".remove",
                              "there is no " + type + " here to remove");
                        continue;
                    }
                }
                const TypeInfo* info = Registry::instance().find(type);
                if (!info) {
                    issue(tfile, &o, "type", "no component type \"" + type + "\"; it is left out");
                    continue;
                }
                // A registered type may have no way to be created; it is known by name but cannot
                // be added.
                if (!info->create) {
                    issue(tfile, &o, "type", "\"" + type + "\" cannot be placed on an object; it is left out");
                    continue;
                }
                Component& c = o.add_component(*info);
                // "enabled" is set right away because it refers to no other object. The remaining
                // keys wait in `pending`.
                if (auto e = entry.find("enabled"); e != entry.end()) {
                    if (e->is_boolean())
                        c.set_enabled(e->get<bool>());
                    else
                        issue(file_of(entry, "enabled", cfile), &o, type + ".enabled",
                              "expected true or false, found " + describe(*e));
                }
                pending.push_back(Pending{Ref<Component>(&c), &entry, Ref<Object>(scope), cfile});
            }
        }
    }
    if (auto it = node->find("children"); it != node->end()) {
        if (!it->is_array()) {
            issue(at("children"), &o, "children", "expected a list of objects");
        } else {
            const std::string cfile = at("children");
            // The result is ignored on purpose of the flow: a child that is left out does not stop
            // its siblings. Children share this object's scope.
            for (const Json& child : *it) build(child, &o, scope, cfile);
        }
    }
    return &o;
}

// The second pass: fills the fields of the queued components in the order they were added. It must
// run after the last build call of the load, or references to objects not yet created would be
// reported as missing.
void SceneBuilder::Impl::apply_pending() {
    for (Pending& p : pending) {
        Component* c = p.component.get();
        // A component that is gone by now has nothing to fill.
        if (!c) continue;
        const TypeInfo& info = *c->type_info();
        for (auto it = p.entry->begin(); it != p.entry->end(); ++it) {
            const std::string& key = it.key();
            // These keys were dealt with in build or are notes and file marks. A new key that
            // build reads from a component entry has to be added here, or it is reported as an
            // unknown field.
            if (key == "type" || key == "enabled" || key == "remove" || key == "$file" || key == "$files" ||
                key == "note")
                continue;
            // Asked per key, since a merged entry mixes files: if door.json wrote "speed" and
            // scene.json "angle", a bad "speed" is blamed on door.json.
            const std::string file = file_of(*p.entry, key, p.file);
            const FieldInfo* f = info.find_field(key);
            if (!f) {
                issue(file, &c->object(), info.name + "." + key, info.name + " has no such field");
                continue;
            }
            read_value(*it, *f->type, f->address(c), p.scope.get(), file, &c->object(), info.name + "." + key);
        }
    }
    pending.clear();
}

// ---- SceneBuilder --------------------------------------------------------------------------

SceneBuilder::SceneBuilder(World& world) : world_(world) {}
SceneBuilder::~SceneBuilder() = default;

// Builds the objects of a scene and returns its live roots. When the text does not parse or has no
// "objects" list, the result is empty and nothing is created.
std::vector<Object*> SceneBuilder::load_scene_text(std::string_view text, const std::string& file) {
    Json doc;
    std::string err;
    Impl impl{world_, issues_, {}, {}, {}};
    if (!parse_json_text(text, doc, err)) {
        impl.issue(file, nullptr, "", err);
        return {};
    }
    // The order of the tests matters: operator[] throws on a value that is neither object nor
    // null, and on a non-const object it would insert a missing key.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        impl.issue(file, nullptr, "objects", "a scene file is {\"objects\": [...]}");
        return {};
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "note") impl.issue(file, nullptr, it.key(), "scene files have no such field");
    json_merge::Json& objects = doc["objects"];
    // Files are marked before building, because merging with a template compares the marks of both
    // sides to tell who wrote which key.
    for (Json& o : objects) json_merge::annotate(o, file);
    world_.begin_build();
    for (const Json& o : objects) impl.build(o, nullptr, nullptr, file);
    // Runs while `doc` is still alive and before end_build, so the build ends with the fields
    // filled in.
    impl.apply_pending();
    world_.end_build();
    std::vector<Object*> roots;
    // A root that is no longer alive after the build is not handed out.
    for (Object* r : impl.roots)
        if (r->alive()) roots.push_back(r);
    return roots;
}

std::vector<Object*> SceneBuilder::load_scene_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Impl impl{world_, issues_, {}, {}, {}};
        // The empty list returned next looks like that of a scene without objects; the issue tells
        // them apart.
        impl.issue(path, nullptr, "", "the scene file cannot be read");
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return load_scene_text(ss.str(), path);
}

namespace {
struct Placement {
    Vec3 position;
    Quat rotation;
};
}  // namespace

// Shared by both instantiate overloads: runs the two passes on a template's description. A null
// `place` leaves the root where the template puts it. `t` must live until apply_pending is done,
// since the queue points into its description.
static Object* build_instance(World& world, std::vector<LoadIssue>& issues, const Template& t, Object* parent,
                              const Placement* place) {
    SceneBuilder::Impl impl{world, issues, {}, {}, {}};
    // Must be the address of the same description that is passed to build below, or the root would
    // not be recognised as a copy.
    impl.runtime_template = &t.description();
    // The template counts as being copied already, so a copy of it among its own children is
    // caught at the first level. Without a name there is nothing to compare.
    if (!t.name().empty()) impl.copying.push_back(t.name());
    world.begin_build();
    Object* o = impl.build(t.description(), parent, nullptr, t.file());
    // The scope could not be given to build, as the root did not exist yet. Entries inside nested
    // copies already have a scope and keep it.
    if (o) {
        // A copy is an instance of its template: its own paths start at its root.
        for (auto& p : impl.pending)
            if (!p.scope) p.scope = Ref<Object>(o);
        // Applied after build, so it has the last word over the "position" and "rotation" written
        // in the template.
        if (place) o->set_position_and_rotation(place->position, place->rotation);
    }
    impl.apply_pending();
    world.end_build();
    return o;
}

Object* SceneBuilder::instantiate(const Template& t, Object* parent) {
    return build_instance(world_, issues_, t, parent, nullptr);
}

Object* SceneBuilder::instantiate(const Template& t, Object* parent, Vec3 position, Quat rotation) {
    const Placement place{position, rotation};
    return build_instance(world_, issues_, t, parent, &place);
}

}  // namespace ld
