#pragma once
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace ld {

class Object;
class SceneManager;
class Store;
class Template;
class World;
struct LoadIssue;

// What a world reaches through the file layer: copies of templates, the scenes of the build list
// and their loads, the persistent store, and the problems found in files. The core knows the file
// layer only through this face, so it builds and runs on its own; the file layer names its maker
// once at start-up and every world made afterwards gets one.
class WorldIo {
public:
    virtual ~WorldIo() = default;

    virtual Object* instantiate(const Template& t, Object* parent) = 0;
    virtual Object* instantiate(const Template& t, Object* parent, Vec3 position, Quat rotation) = 0;
    virtual SceneManager& scenes() = 0;
    virtual Store& store() = 0;
    virtual std::vector<LoadIssue>& load_issues() = 0;
    // Once a frame, after deferred destruction: the scene load asked for during the frame.
    virtual void end_frame() = 0;

    using Maker = std::unique_ptr<WorldIo> (*)(World&);
    static int set_maker(Maker maker);
    static Maker maker();
};

}  // namespace ld
