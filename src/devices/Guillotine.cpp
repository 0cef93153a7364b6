/*
 * Drops the blade when the button is pressed at the holder, then ignores presses until the rest is
 * over. holderTrue is the gate: update clears it and the delayed Holder_Open sets it again. The
 * blade's motion is left to the Animator, so the content rule at the end checks that its
 * controller has the state and the trigger this depends on.
 */
#include "devices/Guillotine.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"

namespace ld {

namespace {
constexpr double kHolderRest = 2.3;
}

LD_COMPONENT(Guillotine, c) {
    c.help(
        "The guillotine: its holder, tagged \"holder\", drops the blade (button \"holderb\"); "
        "carries its Animator");
    c.field("holderBtn", &Guillotine::holderBtn, "The button object (virtual button \"holderb\")");
    c.method("Holder_Open", &Guillotine::Holder_Open);
}

void Guillotine::start() {
    Device::start();
    // The Animator is taken from the guillotine's own object, so the first update needs this to
    // have run.
    anim = Ref<Animator>(get_component<Animator>());
    holderTrue = true;
    show(holderBtn, false);
}

void Guillotine::Holder_Open() {
    holderTrue = true;
}

void Guillotine::update() {
    Object* target = look_target(EmptyLook::Hide, {&holderBtn});
    if (!target) return;
    // The button stays up while the holder rests; the press then does nothing.
    const bool looking = looks(LookTest::by_tag("holder"), *target);
    show(holderBtn, looking);
    // After a drop at 10.0 s, a press at 11.0 s ends here, while one at 12.5 s gets through
    // because the rest ended at about 12.3 s.
    if (!looking || !pressed("holderb") || !holderTrue) return;
    holderTrue = false;
    // Without an Animator the blade stays still, but the rest, the sounds and the trace follow all
    // the same.
    if (Animator* a = anim.get()) a->set_trigger("start");
    invoke(&Guillotine::Holder_Open, kHolderRest);
    play(&AudioManager::guillotine, 0.8f);
    play(&AudioManager::gearClick);
    trace_action("dropped");
}

// The blade falls in the controller's state "start", entered by the trigger "start": the place
// under it waits for that state to cut.
LD_CONTENT_RULE(guillotine_blade_falls_in_state_start) {
    for (const Guillotine* g : ctx.world().find_objects_of_type<Guillotine>(true)) {
        // The field anim is filled only in start, so the rule looks the component up itself.
        const Animator* a = g->object().get_component<Animator>();
        const AnimatorController* controller = a ? a->controller.get() : nullptr;
        if (!controller) {
            ctx.report(&g->object(), "Animator", "the guillotine needs its Animator with a controller");
            // The checks below read the controller, so this guillotine gets the one report and the
            // loop goes on to the next.
            continue;
        }
        if (controller->find_state("start") < 0)
            ctx.report(&g->object(), "Animator.controller",
                       "\"" + controller->name() + "\" needs a state \"start\"");
        const int trigger = controller->find_parameter("start");
        // The negative index is ruled out first, so the cast and the array access see only a
        // parameter that was found. A parameter named "start" of another type, such as a bool, is
        // reported too.
        if (trigger < 0 || controller->parameters[static_cast<size_t>(trigger)].type !=
                               AnimatorParameter::Type::Trigger)
            ctx.report(&g->object(), "Animator.controller",
                       "\"" + controller->name() + "\" needs a trigger \"start\"");
    }
}

}  // namespace ld
