#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/io/JsonValues.h"

namespace ld {

class World;
class Object;
class Template;

// A problem found in a file: which file, which object (its path), which field, and what is wrong.
struct LoadIssue {
    std::string file;
    std::string object;
    std::string field;
    std::string message;
    // A path from the scene's roots ("/Controls/Take") that found nothing: a template checked on
    // its own cannot resolve it, a scene must.
    bool outside_reference = false;
    // Where the mistake is written: the same for a template's mistake in every copy of it, so
    // that it is logged once.
    std::string origin;
    std::string to_string() const;
};

// Builds objects from scene and template files. Every problem is reported with its file, object
// and field and then skipped: an unknown component is left out, a bad value keeps the field's
// default, a reference to nothing reads as none, a copy of a template inside itself is left out.
// Nothing is ever fatal. A mistake in a template is logged once however many copies show it.
class SceneBuilder {
public:
    explicit SceneBuilder(World& world);
    ~SceneBuilder();

    // The objects of a scene file; returns its root objects (none when the file is unreadable).
    std::vector<Object*> load_scene_file(const std::string& path);
    std::vector<Object*> load_scene_text(std::string_view text, const std::string& file);
    Object* instantiate(const Template& t, Object* parent);
    Object* instantiate(const Template& t, Object* parent, Vec3 position, Quat rotation);

    const std::vector<LoadIssue>& issues() const { return issues_; }

    struct Impl;  // the builder, private to this file pair

private:
    World& world_;
    std::vector<LoadIssue> issues_;
};

}  // namespace ld
