/*
 * Takes the three parts one at a time: the held item's name selects which hidden object to show,
 * and the item is then removed from the hand. No counter tracks the progress; the visibility of
 * the laid parts is the record. Once all three show, a delayed call swaps them for the crossbow.
 */
#include "devices/CrossbowBluePrint.h"

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "player/Crosshair.h"

namespace ld {

namespace {
constexpr double kAssemblyDelay = 0.5;
bool shown(const Ref<Object>& o) {
    return o && o->active_in_scene();
}
}  // namespace

LD_COMPONENT(CrossbowBluePrint, c) {
    c.help(
        "The crossbow blueprint: \"bowarm\", \"bowbody\" and \"bowammo\" laid on it make the "
        "crossbow");
    c.field("crossbow", &CrossbowBluePrint::crossbow, "The assembled crossbow; hidden until made");
    c.field("bowAmmo", &CrossbowBluePrint::bowAmmo, "The laid ammunition; hidden until laid");
    c.field("bowBody", &CrossbowBluePrint::bowBody, "The laid body; hidden until laid");
    c.field("bowArms", &CrossbowBluePrint::bowArms, "The laid arm; hidden until laid");
    c.field("craftBtn", &CrossbowBluePrint::craftBtn,
            "The button object (virtual button \"craft\")");
    c.method("OpenCrossbow", &CrossbowBluePrint::OpenCrossbow);
}

void CrossbowBluePrint::start() {
    Device::start();
    crosshair = Ref<Crosshair>(world().find_object_of_type<Crosshair>());
    // The parts must start hidden, since update counts a visible one as laid.
    for (const Ref<Object>* o : {&crossbow, &bowAmmo, &bowBody, &bowArms, &craftBtn})
        show(*o, false);
}

void CrossbowBluePrint::update() {
    Object* target = look_target(EmptyLook::Hide, {&craftBtn});
    // At most one name matches what is in the hand. For anything else part stays null, which keeps
    // crafting false and so guards the *part below.
    const Ref<Object>* part = holds("bowarm")    ? &bowArms
                              : holds("bowbody") ? &bowBody
                              : holds("bowammo") ? &bowAmmo
                                                 : nullptr;
    const bool crafting = target && part && looks(LookTest::own_name(), *target);
    // Written every frame, false included, so the prompt goes when the player looks away or no
    // longer holds a part.
    if (Crosshair* c = crosshair.get()) c->craft = crafting;
    show(craftBtn, crafting);
    if (crafting && pressed("craft")) {
        show(*part, true);
        delete_held_item();
        play(&AudioManager::craft);
        trace_action("placed", part->get());
    }

    // Asked again every frame until the first call comes; that one cancels the rest.
    if (shown(bowAmmo) && shown(bowBody) && shown(bowArms))
        invoke(&CrossbowBluePrint::OpenCrossbow, kAssemblyDelay);
}

void CrossbowBluePrint::OpenCrossbow() {
    // At 60 frames a second the half-second wait can queue about 30 calls; the first to run drops
    // the others. Hiding the parts below then stops update from asking for more.
    cancel_invoke(&CrossbowBluePrint::OpenCrossbow);
    show(crossbow, true);
    show(bowAmmo, false);
    show(bowBody, false);
    show(bowArms, false);
    trace_action("crafted", crossbow.get());
}

}  // namespace ld
