#include "devices/Guillotine.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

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
    if (!looking || !pressed("holderb") || !holderTrue) return;
    holderTrue = false;
    if (Animator* a = anim.get()) a->set_trigger("start");
    invoke(&Guillotine::Holder_Open, kHolderRest);
    play(&AudioManager::guillotine, 0.8f);
    play(&AudioManager::gearClick);
    trace_action("dropped");
}

}  // namespace ld
