/*
 * Turns unscrewed nails into a count and frees the fan when the count is full. A press in update
 * retags the nail and starts the sequence _AddRb, which waits, drops the nail and adds to
 * nailsCount. A later update sees four, triggers the fan's shake and schedules addRbFan to let it
 * fall. fanBool keeps that last part from running twice.
 */
#include "devices/NailManager.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"

namespace ld {

namespace {
constexpr double kNailTurn = 1.0;
constexpr double kFanShake = 0.3;
constexpr float kNailsHoldingFan = 4.0f;

void set_trigger(const Object* o, const char* trigger) {
    // A null object or one without an Animator is passed over, so callers need not check.
    if (Animator* a = o ? o->get_component<Animator>() : nullptr) a->set_trigger(trigger);
}

void stop_animator(const Object& o) {
    if (Animator* a = o.get_component<Animator>()) a->set_enabled(false);
}
}  // namespace

LD_COMPONENT(NailManager, c) {
    c.help(
        "The fan held by nails tagged \"nail\": the screwdriver (button \"screw\") drops them; "
        "four free the fan");
    c.field("fan", &NailManager::fan, "The fan; its Animator's trigger \"start\" shakes it loose");
    c.field("screwBtn", &NailManager::screwBtn, "The button object (virtual button \"screw\")");
    c.method("AddRb", &NailManager::AddRb);
    c.method("addRbFan", &NailManager::addRbFan);
}

void NailManager::start() {
    Device::start();
    nailsCount = 0.0f;
    fanBool = true;
    show(screwBtn, false);
}

void NailManager::update() {
    // Looking into empty space leaves the button as it was.
    if (Object* target = look_target(EmptyLook::Kept, {})) {
        if (looks(LookTest::by_tag("nail"), *target)) {
            show(screwBtn, true);
            nail = Ref<Object>(target);
            // The button was shown just above and is taken back here in the same update when the
            // tool is not in hand.
            if (!holds("screwdriver")) {
                show(screwBtn, false);
            } else if (pressed("screw")) {
                // Retagged at once, so a turning nail is no nail to the button or the prompt.
                target->set_tag("Finish");
                set_trigger(target, "start");
                play(&AudioManager::screwdriver);
                trace_action("unscrewed", target);
                start_sequence(_AddRb(nail), "_AddRb");
            }
        } else {
            show(screwBtn, false);
        }
    }

    // Tested whatever the player looks at, since a nail's count rises a second after the press,
    // when the look may be elsewhere.
    if (nailsCount >= kNailsHoldingFan && fanBool) {
        set_trigger(fan.get(), "start");
        fanBool = false;
        invoke(&NailManager::addRbFan, kFanShake);
        trace_action("loosened", fan.get());
    }
}

void NailManager::AddRb(Object* _nail) {
    // A null nail starts no sequence and so adds nothing to the count.
    if (_nail) start_sequence(_AddRb(Ref<Object>(_nail)), "_AddRb");
}

// The reference is taken by value, so each sequence keeps its own nail across the wait, even if
// the player has looked at the next one and the field nail has changed.
Task NailManager::_AddRb(Ref<Object> _nail) {
    co_await wait(kNailTurn);
    if (Object* n = _nail.get()) {
        release(n);
        // The Animator is turned off once the nail is released, leaving its motion to the fall.
        stop_animator(*n);
    }
    // Counted even if the reference came back empty after the wait. Nails unscrewed at 0, 2, 4 and
    // 6 s bring the count to 4 at about 7 s, and the fan is released about 0.3 s later.
    nailsCount += 1.0f;
}

void NailManager::addRbFan() {
    if (Object* f = fan.get()) {
        release(f);
        stop_animator(*f);
    }
}

// The fan falls once four nails have dropped: a scene with fewer never lets it go.
LD_CONTENT_RULE(the_fan_is_held_by_four_nails) {
    if (ctx.checking_template) return;
    int nails = 0;
    // Each comparison adds 0 or 1. The whole scene is counted because the manager holds no list of
    // its nails.
    for (const auto& o : ctx.world().objects()) nails += o->tag() == "nail";
    for (const NailManager* m : ctx.world().find_objects_of_type<NailManager>(true))
        if (nails < kNailsHoldingFan)
            ctx.report(&m->object(), "tag",
                       "the fan needs four objects tagged \"nail\"; the scene has " +
                           std::to_string(nails));
}

}  // namespace ld
