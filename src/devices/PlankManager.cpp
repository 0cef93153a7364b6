/*
 * Watches for a look at something tagged "plank" and swaps the intact plank for the sawn one when
 * the saw is held and the button pressed. plankBool records the result, and start clears it.
 */
#include "devices/PlankManager.h"

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(PlankManager, c) {
    c.help("The exit's plank tagged \"plank\", sawn with the saw (button \"plankM\")");
    c.field("plank", &PlankManager::plank, "The intact plank; hidden when sawn");
    c.field("breakPlank", &PlankManager::breakPlank, "The sawn plank; shown when sawn");
    c.field("plankBtn", &PlankManager::plankBtn, "The button object (virtual button \"plankM\")");
}

void PlankManager::start() {
    Device::start();
    plankBool = false;
    show(breakPlank, false);
    show(plankBtn, false);
}

void PlankManager::update() {
    Object* target = look_target(EmptyLook::Hide, {&plankBtn});
    if (!target || !looks(LookTest::by_tag("plank"), *target)) {
        show(plankBtn, false);
        return;
    }
    if (holds("saw")) {
        show(plankBtn, true);
        // Returning here skips the hide at the end, so the button stays up from frame to frame
        // until it is pressed.
        if (!pressed("plankM")) return;
        show(plank, false);
        show(breakPlank, true);
        plankBool = true;
        play(&AudioManager::sawWood);
        trace_action("cut", plank.get());
    }
    // Reached without the saw or right after the cut; both take the button down.
    show(plankBtn, false);
}

}  // namespace ld
