/*
 * Paces the footsteps by passing control between update and a timed sequence. Update raises
 * stopSound and starts the sequence when the hunter walks or runs; the sequence waits out one
 * step's interval, plays a random clip and lowers the flag, which lets update start the next.
 * While stopSound is up a step is pending, and update starts no second one.
 */
#include "threats/MorvekFootsteps.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "threats/Morvek.h"

namespace ld {

LD_COMPONENT(MorvekFootsteps, c) {
    c.help("The hunter's footsteps on its own audio source, at the rhythm of its speed");
    c.field("morvekFootsteps", &MorvekFootsteps::morvekFootsteps, "Footstep clips (at least one)");
}

void MorvekFootsteps::start() {
    stopSound = false;
    mySource = Ref<AudioSource>(get_component<AudioSource>());
    morvek = Ref<Morvek>(get_component<Morvek>());
}

void MorvekFootsteps::update() {
    const Morvek* m = morvek.get();
    if (stopSound || !m) return;
    if (m->speed == Morvek::WALK_SPEED || m->speed == Morvek::RUN_SPEED) {
        // Raised before the sequence starts, so a sequence that ends at once can lower it without
        // being overruled.
        stopSound = true;
        start_sequence(PlayMorvekSound(), "PlayMorvekSound");
    }
}

Task MorvekFootsteps::PlayMorvekSound() {
    // Read once: a change of speed during the wait alters the next step, not this one, and the
    // trace reports the speed that set the interval.
    const float speed = morvek ? morvek->speed : Morvek::STOP_SPEED;
    if (speed == Morvek::WALK_SPEED) {
        co_await wait(1.0);
    } else if (speed == Morvek::RUN_SPEED) {
        co_await wait(0.5);
    } else {
        // The flag comes down on this way out too; left up, it would keep update from ever
        // starting another step.
        stopSound = false;
        co_return;
    }
    // An empty list makes no sound rather than draw from nothing.
    if (!morvekFootsteps.empty()) {
        const int pick = world().random().range(0, static_cast<int>(morvekFootsteps.size()));
        const Asset<AudioClip>& clip = morvekFootsteps[static_cast<size_t>(pick)];
        if (AudioSource* source = mySource.get()) source->play_one_shot(clip, 1.0f);
        Trace& trace = world().trace();
        if (trace.on())
            trace.emit("hunterStep", {{"clip", clip ? clip->name() : std::string()},
                                      {"speed", speed},
                                      {"position", object().position()}});
    }
    stopSound = false;
}

LD_CONTENT_RULE(hunter_footsteps_have_clips) {
    for (const MorvekFootsteps* f : ctx.world().find_objects_of_type<MorvekFootsteps>(true)) {
        // Empty slots do not count: a list that holds nothing but nulls is reported like an empty
        // one.
        bool any = false;
        for (const auto& clip : f->morvekFootsteps) any = any || clip != nullptr;
        if (!any) ctx.report(&f->object(), "MorvekFootsteps.morvekFootsteps", "needs at least one clip");
    }
}

}  // namespace ld
