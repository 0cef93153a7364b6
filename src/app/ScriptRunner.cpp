#include "app/ScriptRunner.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Aimable.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/io/SceneManager.h"

namespace ld {

void press_button(World& world, std::string_view name) {
    if (Input::is_cross_platform_button(name))
        world.input().cross_platform().press(name);
    else
        world.input().controls().press(name);
}

void release_button(World& world, std::string_view name) {
    if (Input::is_cross_platform_button(name))
        world.input().cross_platform().release(name);
    else
        world.input().controls().release(name);
}

void step_with_taps(World& world, double dt, std::vector<std::string>& taps) {
    world.step(dt);
    for (const auto& t : taps) release_button(world, t);
    taps.clear();
}

void aim_view(World& world, std::string_view object_path) {
    Object* target = world.find(object_path);
    if (!target) {
        log_warn("aim: no object at \"", object_path, "\"");
        return;
    }
    for (const auto& o : world.objects())
        for (const auto& c : o->components())
            if (auto* a = dynamic_cast<Aimable*>(c.get()); a && c->active_and_enabled()) {
                a->aim_at(target->position());
                return;
            }
    log_warn("aim: nothing in the scene owns the view");
}

void teleport_player(World& world, float x, float y, float z) {
    Object* player = world.find_with_tag("Player");
    if (!player) {
        log_warn("teleport: no object tagged \"Player\"");
        return;
    }
    player->set_position({x, y, z});
}

ScriptRunner::ScriptRunner(World& world, Script script, double dt)
    : world_(world), script_(std::move(script)), dt_(dt) {}

void ScriptRunner::execute(const ScriptCommand& c) {
    using Op = ScriptCommand::Op;
    switch (c.op) {
        case Op::Wait:
            // The frames whose time adds up to the wait, counting a last partial frame.
            frames_left_ = static_cast<long>(std::min(std::ceil(c.number / dt_ - 1e-9), 1e15));
            break;
        case Op::Frames: frames_left_ = static_cast<long>(c.number); break;
        case Op::Press:
            press_button(world_, c.name);
            taps_.push_back(c.name);
            break;
        case Op::Hold: press_button(world_, c.name); break;
        case Op::Release: release_button(world_, c.name); break;
        case Op::Axis: world_.input().controls().set_axis(c.name, static_cast<float>(c.number)); break;
        case Op::Key:
            if (c.down)
                world_.input().keys().press(c.name);
            else
                world_.input().keys().release(c.name);
            break;
        case Op::Aim: aim_view(world_, c.name); break;
        case Op::Teleport: teleport_player(world_, c.x, c.y, c.z); break;
        case Op::Scene: world_.scenes().load(c.name); break;
        case Op::Quit: quit_ = true; break;
    }
    if (world_.trace().on())
        world_.trace().emit("script", {{"line", c.line}, {"file", script_.file}});
}

bool ScriptRunner::step() {
    if (quit_) return false;
    while (frames_left_ == 0 && next_ < script_.commands.size() && !quit_) execute(script_.commands[next_++]);
    if (quit_) {
        finished_ = true;
        return false;
    }
    if (frames_left_ == 0) {
        finished_ = true;
        // Taps made by the last commands still get their frame.
        if (!taps_.empty()) step_with_taps(world_, dt_, taps_);
        return false;
    }
    step_with_taps(world_, dt_, taps_);
    --frames_left_;
    return true;
}

void ScriptRunner::run(long max_frames) {
    for (long i = 0; i < max_frames && step(); ++i) {
    }
}

}  // namespace ld
