// An animation file, read both as a controller and as a clip; what loads then plays on an object
// with a child for each track, driven by every parameter, for a few long frames.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "fuzz/targets/FuzzWorld.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"

namespace {

void play(ld::World& world, const std::shared_ptr<ld::AnimatorController>& controller) {
    using namespace ld;
    world.assets().put("fuzz/controller", controller);
    Object& root = world.create_object("Root");
    for (const AnimatorState& s : controller->states)
        if (s.clip)
            for (const AnimationTrack& t : s.clip->tracks)
                if (!t.path.empty() && !root.find_child(t.path) && t.path.find('/') == std::string::npos)
                    world.create_object(t.path, &root);
    Animator& anim = root.add_component<Animator>();
    anim.controller = world.assets().load<AnimatorController>("fuzz/controller");
    for (int frame = 0; frame < 4; ++frame) {
        for (const AnimatorParameter& p : controller->parameters) {
            if (p.type == AnimatorParameter::Type::Trigger) anim.set_trigger(p.name);
            if (p.type == AnimatorParameter::Type::Bool) anim.set_bool(p.name, frame % 2 == 0);
            if (p.type == AnimatorParameter::Type::Float) anim.set_float(p.name, static_cast<float>(frame));
            if (p.type == AnimatorParameter::Type::Int) anim.set_int(p.name, frame);
        }
        world.step(frame == 2 ? 5.0 : 0.4);  // one frame far longer than any clip
    }
}

}  // namespace

LD_FUZZ_TARGET(anim) {
    using namespace ld;
    const std::string_view text = fuzz::text(data, size);
    auto world = fuzz::make_world();
    world->time().set_max_delta(10.0f);  // frames as long as asked
    std::string error;
    if (auto controller = AnimatorController::parse(world->assets(), text, "controller.json", error))
        play(*world, controller);
    if (auto clip = AnimationClip::parse(text, "clip.json", error)) {
        auto controller = std::make_shared<AnimatorController>();
        AnimatorState state;
        state.name = "Clip";
        state.clip = clip;
        controller->states.push_back(state);
        play(*world, controller);
    }
}
