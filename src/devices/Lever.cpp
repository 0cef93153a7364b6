/*
 * Flips the bool "open" on the lever's own Animator when the button is pressed and writes the same
 * value to the door's. No separate flag is kept, so the lever's Animator decides what the next
 * press does.
 */
#include "devices/Lever.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(Lever, c) {
    c.help("A lever driving a door (button \"leverg\"); carries its Animator, bool \"open\"");
    c.field("dorrAnimator", &Lever::dorrAnimator, "The driven door's Animator, bool \"open\"");
    c.field("leverGBtn", &Lever::leverGBtn, "The button object (virtual button \"leverg\")");
}

void Lever::start() {
    Device::start();
    anim = Ref<Animator>(get_component<Animator>());
    show(leverGBtn, false);
}

void Lever::update() {
    // Looking into empty space leaves the button as it was.
    Object* target = look_target(EmptyLook::Kept, {});
    if (!target) return;
    const bool looking = looks(LookTest::own_name(), *target);
    show(leverGBtn, looking);
    Animator* a = anim.get();
    // Without its own Animator the lever still shows the button, but a press changes nothing.
    if (!looking || !a || !pressed("leverg")) return;
    // The door follows the lever, whatever it was before.
    const bool open = !a->get_bool("open");
    // With the lever at false and the door already at true, both end at true, so the door is not
    // toggled on its own.
    a->set_bool("open", open);
    if (Animator* door = dorrAnimator.get()) door->set_bool("open", open);
    play(&AudioManager::lever);
    // The target has passed the own-name test, so this is the lever's own name.
    if (target->name() == "leverD") play(&AudioManager::garageDoor);
    trace_action(open ? "open" : "close");
}

}  // namespace ld
