#pragma once

namespace ld {

class World;

// An engine subsystem that lives as long as its world (physics, navigation, animation, audio,
// interface, renderer). The world calls each hook of every service in the order of `order()`.
class Service {
public:
    explicit Service(World& world) : world_(world) {}
    virtual ~Service() = default;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    World& world() const noexcept { return world_; }
    virtual int order() const { return 0; }

    // Before input is latched for the frame: turn touches and pointer events into virtual input.
    virtual void before_input() {}
    // After the components' fixed steps: the physics step and its contact callbacks.
    virtual void fixed_step() {}
    // After the components' frame steps: animation, navigation agents.
    virtual void after_update() {}
    // After late updates, scheduled calls and sequences: audio listener, interface layout.
    virtual void late_frame() {}
    // Once a frame, after deferred destruction: draw.
    virtual void render() {}
    // Around a scene load: everything not kept is gone / the new scene's objects exist and are
    // bound, before any start runs.
    virtual void scene_unloaded() {}
    virtual void scene_loaded() {}

private:
    World& world_;
};

}  // namespace ld
