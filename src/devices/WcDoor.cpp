/*
 * Toggles the toilet door when its button is pressed during a look. The open state lives in the
 * Animator's "open" bool rather than in a flag here.
 */
#include "devices/WcDoor.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(WcDoor, c) {
    c.help("The toilet door and its button \"wc\"; recognised by its own object name");
    c.field("wcBTn", &WcDoor::wcBTn, "The button object (virtual button \"wc\")");
}

void WcDoor::start() {
    Device::start();
    show(wcBTn, false);
    anim = Ref<Animator>(get_component<Animator>());
}

void WcDoor::update() {
    Object* target = look_target(EmptyLook::Hide, {&wcBTn});
    if (!target) return;
    const bool looking = looks(LookTest::own_name(), *target);
    show(wcBTn, looking);
    if (looking && pressed("wc")) {
        toggle(anim.get(), "open");
        play(&AudioManager::closetDoor);
        // Read after the toggle, so the trace names the new state; with no Animator it says
        // "close".
        trace_action(anim && anim->get_bool("open") ? "open" : "close");
    }
}

}  // namespace ld
