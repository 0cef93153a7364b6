/*
 * Switches the bat's own BoxCollider on for the striking part of a swing and off for the rest.
 * start fetches the collider and shuts it; after that the clips' events call the two registered
 * methods by name, and both end in set_box, which also writes the trace. The content rule at the
 * end checks that the controller's clips carry those two event names.
 */
#include "devices/BaseballBatController.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "platform/physics/BoxCollider.h"

namespace ld {

LD_COMPONENT(BaseballBatController, c) {
    c.help(
        "The bat's hit box (its own BoxCollider), live only between the swing's boxEnable and "
        "boxDisable");
    c.method("boxEnable", &BaseballBatController::boxEnable);
    c.method("boxDisable", &BaseballBatController::boxDisable);
}

void BaseballBatController::start() {
    myCollider = Ref<BoxCollider>(get_component<BoxCollider>());
    set_box(false);
}

// Tests enabled first, so a bat put away with its box already shut writes no "batBox" entry.
void BaseballBatController::on_disable() {
    if (BoxCollider* box = myCollider.get(); box && box->enabled()) set_box(false);
}

void BaseballBatController::boxEnable() {
    set_box(true);
}

void BaseballBatController::boxDisable() {
    set_box(false);
}

void BaseballBatController::set_box(bool on) {
    BoxCollider* box = myCollider.get();
    if (!box) return;
    box->set_enabled(on);
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("batBox", {{"object", object().path()}, {"enabled", on}});
}

// The swing opens and closes the hit box through its events, which reach the components of the
// Animator's own object: without them the bat never hits, or never stops hitting.
LD_CONTENT_RULE(the_swing_opens_and_closes_the_bat) {
    // Both flags gather over all states of the controller, so the opening and the closing event
    // may sit in different clips. A missing Animator or controller leaves both false and is
    // reported as well.
    for (const BaseballBatController* bat :
         ctx.world().find_objects_of_type<BaseballBatController>(true)) {
        const Animator* a = bat->object().get_component<Animator>();
        const AnimatorController* controller = a ? a->controller.get() : nullptr;
        bool opens = false, closes = false;
        if (controller)
            for (const AnimatorState& state : controller->states)
                if (state.clip)
                    for (const AnimationEvent& e : state.clip->events) {
                        opens = opens || e.method == "boxEnable";
                        closes = closes || e.method == "boxDisable";
                    }
        if (!opens || !closes)
            ctx.report(&bat->object(), "Animator",
                       "the swing's Animator on this object needs clip events \"boxEnable\" and "
                       "\"boxDisable\"");
    }
}

}  // namespace ld
