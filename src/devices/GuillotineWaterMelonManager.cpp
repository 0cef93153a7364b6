/*
 * Takes a watermelon from the player's hand, then waits for the guillotine's Animator to reach its
 * cutting state and swaps the whole fruit for the cut one and the key. The two steps are joined
 * only by watermelonBool, set when the fruit is laid and cleared when the cut is seen. The
 * guillotine is never called: its Animator's current state is polled in each update.
 */
#include "devices/GuillotineWaterMelonManager.h"

#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "player/Obj.h"

namespace ld {

namespace {
// Counted from the update that sees the state, not from the press that dropped the blade.
constexpr double kCutDelay = 0.9;
}

LD_COMPONENT(GuillotineWaterMelonManager, c) {
    c.help(
        "The place under the blade, tagged \"watermelonmanager\": lay the watermelon (button "
        "\"putwater\")");
    c.field("watermelon", &GuillotineWaterMelonManager::watermelon,
            "The whole watermelon in place; hidden at start");
    c.field("watermelonHalf", &GuillotineWaterMelonManager::watermelonHalf,
            "The cut watermelon; hidden at start");
    c.field("bluekey", &GuillotineWaterMelonManager::bluekey,
            "The blue key the cut shows (authored hidden)");
    c.field("anim", &GuillotineWaterMelonManager::anim,
            "The guillotine's Animator; its state \"start\" cuts");
    c.field("putWaterBtn", &GuillotineWaterMelonManager::putWaterBtn,
            "The button object (virtual button \"putwater\")");
    c.method("OpenHalfWatermelon", &GuillotineWaterMelonManager::OpenHalfWatermelon);
}

void GuillotineWaterMelonManager::start() {
    Device::start();
    // Only the two watermelons and the button are hidden here; the key must already be hidden in
    // the scene, which the content rule checks.
    watermelonBool = false;
    show(watermelon, false);
    show(watermelonHalf, false);
    show(putWaterBtn, false);
}

void GuillotineWaterMelonManager::update() {
    Object* target = look_target(EmptyLook::Hide, {&putWaterBtn});
    if (!target || !looks(LookTest::own_name(), *target)) {
        show(putWaterBtn, false);
    } else if (holds("watermelon")) {
        // With anything else in hand the button is left as it was.
        show(putWaterBtn, true);
        if (pressed("putwater")) {
            show(watermelon, true);
            delete_held_item();
            // From here keeps_prompt also answers true, until the blade's state is seen.
            watermelonBool = true;
            show(putWaterBtn, false);
            trace_action("placed", watermelon.get());
        }
    }

    // Kept outside the look test, so the cut goes ahead when the player has turned away. A
    // watermelon laid while the state is still "start" is cut as well, since this runs in the same
    // update.
    if (watermelonBool && anim && anim->current_state_name() == "start") {
        // The state can last many frames; clearing the flag at the first one schedules a single
        // cut.
        watermelonBool = false;
        invoke(&GuillotineWaterMelonManager::OpenHalfWatermelon, kCutDelay);
        trace_action("cut", watermelon.get());
    }
}

void GuillotineWaterMelonManager::OpenHalfWatermelon() {
    // The whole fruit goes in the same call that shows the cut one, so the two are not left
    // showing together.
    show(watermelon, false);
    show(watermelonHalf, true);
    show(bluekey, true);
}

// The cut shows the blue key: the pickable item "bluekey", hidden until then.
LD_CONTENT_RULE(the_cut_reveals_the_hidden_blue_key) {
    for (const auto* place : ctx.world().find_objects_of_type<GuillotineWaterMelonManager>(true)) {
        const Object* key = place->bluekey.get();
        if (!key) continue;  // a missing reference is the references rule's to name
        const Obj* item = key->get_component<Obj>();
        // A key without an Obj component is reported just like one with a different name.
        if (!item || item->objName != "bluekey")
            ctx.report(key, "Obj.objName", "the key the cut shows must be the item \"bluekey\"");
        // Tests the key's own active flag, the one a scene author must clear.
        if (key->active_self())
            ctx.report(key, "active", "the key the cut shows must start hidden");
    }
}

}  // namespace ld
