// The file layer every world reaches through its WorldIo: templates are built by the scene
// builder, scenes come from the build list, and the store keeps its integers on disk.
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/core/WorldIo.h"
#include "platform/io/SceneBuilder.h"
#include "platform/io/SceneManager.h"
#include "platform/io/Store.h"

namespace ld {

namespace {

class WorldFiles final : public WorldIo {
public:
    explicit WorldFiles(World& world)
        : world_(world), store_(world.config().store_dir), scenes_(world) {
        store_.set_trace(&world.trace());
    }

    Object* instantiate(const Template& t, Object* parent) override {
        SceneBuilder builder(world_);
        return builder.instantiate(t, parent);
    }
    Object* instantiate(const Template& t, Object* parent, Vec3 position, Quat rotation) override {
        SceneBuilder builder(world_);
        return builder.instantiate(t, parent, position, rotation);
    }
    SceneManager& scenes() override { return scenes_; }
    Store& store() override { return store_; }
    std::vector<LoadIssue>& load_issues() override { return issues_; }
    void end_frame() override { scenes_.apply_pending(); }

private:
    World& world_;
    Store store_;
    SceneManager scenes_;
    std::vector<LoadIssue> issues_;
};

std::unique_ptr<WorldIo> make_world_files(World& world) {
    return std::make_unique<WorldFiles>(world);
}

[[maybe_unused]] const int registered = WorldIo::set_maker(&make_world_files);

}  // namespace

}  // namespace ld
