/*
 * Lets two cables be cut independently through one shared routine. Each frame update hands step a
 * record of member pointers for each cable, naming the flag, button, cable and indicators to work
 * on. A cut sets that cable's flag, hides the cable and swaps its white indicator for the green
 * one.
 */
#include "devices/CableManager.h"

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(CableManager, c) {
    c.help(
        "Two cables cut with the pliers: tags \"cutable1\"/\"cutable2\", buttons "
        "\"cable1\"/\"cable2\"");
    c.field("cableBtn1", &CableManager::cableBtn1, "Button of cable 1 (virtual button \"cable1\")");
    c.field("cableBtn2", &CableManager::cableBtn2, "Button of cable 2 (virtual button \"cable2\")");
    c.field("cutable1", &CableManager::cutable1, "Cable 1, tagged \"cutable1\"; hidden when cut");
    c.field("cutable2", &CableManager::cutable2, "Cable 2, tagged \"cutable2\"; hidden when cut");
    c.field("white1", &CableManager::white1, "Shown until cable 1 is cut");
    c.field("white2", &CableManager::white2, "Shown until cable 2 is cut");
    c.field("green1", &CableManager::green1, "Shown once cable 1 is cut");
    c.field("green2", &CableManager::green2, "Shown once cable 2 is cut");
}

void CableManager::start() {
    Device::start();
    cable1 = cable2 = false;
    show(cableBtn1, false);
    show(cableBtn2, false);
    show(white1, true);
    show(white2, true);
    show(green1, false);
    show(green2, false);
}

void CableManager::update() {
    // Looking into empty space leaves both buttons as they were.
    Object* target = look_target(EmptyLook::Kept, {});
    // Returning here also skips the presses, so a button left visible does nothing while the look
    // ray hits nothing.
    if (!target) return;
    // Both steps run for the same target: with the pliers in hand and "cutable2" in view, the
    // first hides button 1 and returns, then the second shows button 2.
    step({"cutable1", "cable1", &CableManager::cable1, &CableManager::cableBtn1,
          &CableManager::cutable1, &CableManager::white1, &CableManager::green1},
         *target);
    step({"cutable2", "cable2", &CableManager::cable2, &CableManager::cableBtn2,
          &CableManager::cutable2, &CableManager::white2, &CableManager::green2},
         *target);
}

void CableManager::step(const Cable& c, const Object& target) {
    const Ref<Object>& button = this->*c.button;
    // Tested every frame, so the button also goes when the pliers leave the hand with the cable
    // still in view.
    if (!looks(LookTest::by_tag(c.tag), target) || !holds("pliers")) {
        show(button, false);
        return;
    }
    show(button, true);
    if (!pressed(c.press)) return;
    show(this->*c.cable, false);
    show(this->*c.white, false);
    show(this->*c.green, true);
    this->*c.cut = true;
    play(&AudioManager::cut);
    trace_action("cut", (this->*c.cable).get());
}

}  // namespace ld
