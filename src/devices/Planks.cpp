#include "devices/Planks.h"

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(Planks, c) {
    c.help(
        "A nailed board tagged \"planks\", ripped off with the hammer (button \"plank\", shown by "
        "the look component)");
}

void Planks::start() {
    Device::start();
    isBreak = false;
}

void Planks::update() {
    Object* target = look_target(EmptyLook::Kept, {});
    if (!target || !looks(LookTest::tag_and_own_name("planks"), *target) || !holds("hammer") ||
        !pressed("plank"))
        return;
    // A board that already fell keeps its tag and its prompt; ripping it again does nothing.
    if (!release(&object())) return;
    isBreak = true;
    play(&AudioManager::woodCreack);
    trace_action("ripped");
}

}  // namespace ld
