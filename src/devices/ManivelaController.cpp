/*
 * Lets the player fit the held crank onto the well, which shows the fitted crank and turns on its
 * collider. Each update first hides the button and shows it again only when the look and the held
 * item both match, so the early returns need no hiding of their own.
 */
#include "devices/ManivelaController.h"

#include "platform/core/Registry.h"
#include "platform/physics/BoxCollider.h"

namespace ld {

LD_COMPONENT(ManivelaController, c) {
    c.help(
        "The well tagged \"well\": fitting the crank (item \"lever\", button \"putlever\") shows "
        "it");
    c.field("manivela", &ManivelaController::manivela,
            "The crank as fitted on the well; hidden until then");
    c.field("manivelaCollider", &ManivelaController::manivelaCollider,
            "The crank's BoxCollider; off until fitted");
    c.field("putLeverBtn", &ManivelaController::putLeverBtn,
            "The button object (virtual button \"putlever\")");
}

void ManivelaController::start() {
    Device::start();
    show(manivela, false);
    // Hidden and switched off separately, because the collider is a reference of its own.
    if (BoxCollider* box = manivelaCollider.get()) box->set_enabled(false);
    show(putLeverBtn, false);
}

void ManivelaController::update() {
    show(putLeverBtn, false);
    Object* target = look_target(EmptyLook::Hide, {});
    if (!target || !looks(LookTest::by_tag("well"), *target) || !holds("lever")) return;
    show(putLeverBtn, true);
    if (!pressed("putlever")) return;
    show(putLeverBtn, false);
    show(manivela, true);
    if (BoxCollider* box = manivelaCollider.get()) box->set_enabled(true);
    // Once the item is gone the holds test fails, so the button stays away until another "lever"
    // is in hand.
    delete_held_item();
    trace_action("placed", manivela.get());
}

}  // namespace ld
