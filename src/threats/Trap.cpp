/*
 * Runs a trap through a cycle: armed, caught, worked open, released, armed again. The trigger
 * starts it by clearing isActive and setting playerisTrap, which lets update do its work; update
 * fills the shared circle while the player looks and holds the action, and pauses when either
 * stops. Both ways out, Player_No_Trap and Restart_Trap, go through free_player, which schedules
 * OpenIsActive. Circle, blood and the player's held flag are shared between traps, so only one
 * trap may hold the player at a time.
 */
#include "threats/Trap.h"

#include <algorithm>

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Image.h"
#include "player/PlayerRay.h"
#include "threats/Morvek.h"

namespace ld {

namespace {
// Seconds from release to re-arming. isActive stays false meanwhile, so a player who steps
// straight back in is not caught.
constexpr double kRearm = 2.0;
constexpr float kFillPerSecond = 0.5f;  // a full circle after 2 s of working the jaws
}  // namespace

LD_COMPONENT(Trap, c) {
    c.help(
        "A bear trap (tag \"trap\"): its trigger catches the player, who looks at it and holds "
        "\"trap\" to work it open; carries its Animator (bool \"open\", trigger \"restart\")");
    c.field("playerisTrap", &Trap::playerisTrap, "The player is caught in this trap");
    c.method("Player_No_Trap", &Trap::Player_No_Trap);
    c.method("Restart_Trap", &Trap::Restart_Trap);
    c.method("OpenIsActive", &Trap::OpenIsActive);
}

void Trap::start() {
    Device::start();
    // All traps share the hunter's circle and blood; without a hunter a trap shows neither.
    morvek = Ref<Morvek>(world().find_object_of_type<Morvek>());
    if (const Morvek* m = morvek.get()) {
        trapCircle = m->trapCircle;
        blood = m->blood2;
    }
    if (Object* p = world().find_with_tag("Player"))
        playerMotor = Ref<CharacterController>(p->get_component<CharacterController>());
    isActive = true;
    playerisTrap = false;
    anim = Ref<Animator>(get_component<Animator>());
    // Depends on the circle copied from the hunter above; with no circle the image stays null and
    // no progress is shown.
    trapImage = Ref<Image>(trapCircle ? trapCircle->get_component<Image>() : nullptr);
    if (Image* image = trapImage.get()) image->fill_amount = 0.0f;
}

void Trap::on_trigger_enter(Collider& other) {
    if (!other.object().compare_tag("Player") || !isActive) return;
    // Checked before anything changes, so a trap that is refused here stays armed for a later
    // entry.
    if (player_held_elsewhere()) {
        trace_event("held elsewhere");
        return;
    }
    isActive = false;
    playerisTrap = true;
    if (CharacterController* cc = playerMotor.get()) cc->held = true;
    if (Animator* a = anim.get()) {
        a->set_bool("open", true);
        a->speed = 1.0f;
    }
    show(blood, true);
    play(&AudioManager::bearTrap);
    play(&AudioManager::hearthBeat);
    quarters_ = 0;
    trace_event("caught");
}

void Trap::update() {
    if (!playerisTrap) return;
    const Object* target = playerRay ? playerRay->hit.object.get() : nullptr;
    // Any trap of this name counts: stacked copies of one template open together.
    const bool looking = target && target->name() == object().name();
    // Both are needed in the same frame. working_ makes the pause happen once per letting go, not
    // in every idle frame that follows.
    if (!looking || !held("trap")) {
        // Let go, or looked away: the jaws stop where they are and the progress is kept.
        if (working_) stop_working();
        return;
    }
    working_ = true;
    if (Animator* a = anim.get()) {
        a->set_bool("open", false);
        a->speed = 1.0f;
    }
    show(trapCircle, true);
    Image* image = trapImage.get();
    // Progress lives in the image's fill, so without an image only the opening animation can end
    // the escape.
    if (!image) return;
    image->fill_amount = std::min(1.0f, image->fill_amount + kFillPerSecond * time().delta());
    // A fill of 0.55 gives 2, traced as 0.5. A long frame that goes from 0.2 to 0.55 passes two
    // quarters but traces once, with the higher.
    const int quarters = static_cast<int>(image->fill_amount * 4.0f);
    if (quarters > quarters_) {
        quarters_ = quarters;
        Trace& t = world().trace();
        if (t.on())
            t.emit("trap", {{"trap", object().path()}, {"event", "progress"}, {"fill", quarters * 0.25}});
    }
    // Without an opening animation to end the escape, the full circle ends it.
    if (image->fill_amount >= 1.0f && (!anim || anim->current_state_name().empty())) Player_No_Trap();
}

// Speed 0 freezes the animation in its present pose while "open" stays false, so update only has
// to set the speed back to 1 to carry on from there.
void Trap::stop_working() {
    working_ = false;
    if (Animator* a = anim.get()) a->speed = 0.0f;
    show(trapCircle, false);
    trace_event("paused");
}

// Does the part common to both releases and traces nothing, so each caller can report its own
// event. The fill goes back to 0 here because the next trap to catch the player uses the same
// image.
void Trap::free_player() {
    if (CharacterController* cc = playerMotor.get()) cc->held = false;
    playerisTrap = false;
    working_ = false;
    invoke(&Trap::OpenIsActive, kRearm);
    show(trapCircle, false);
    if (Image* image = trapImage.get()) image->fill_amount = 0.0f;
    show(blood, false);
}

void Trap::Player_No_Trap() {
    // Read first, since free_player clears the flag; a call on a trap that holds nobody then
    // traces no "freed".
    const bool was_caught = playerisTrap;
    free_player();
    if (was_caught) trace_event("freed");
}

void Trap::Restart_Trap() {
    const bool was_caught = playerisTrap;
    free_player();
    if (Animator* a = anim.get()) {
        a->set_bool("open", false);
        a->set_trigger("restart");
        // A restart after a paused escape would otherwise leave the jaws half open.
        a->speed = 1.0f;
    }
    Trace& t = world().trace();
    if (t.on()) t.emit("trap", {{"trap", object().path()}, {"event", "restarted"}, {"freed", was_caught}});
}

void Trap::OpenIsActive() {
    isActive = true;
    trace_event("armed");
}

bool Trap::player_held_elsewhere() const {
    for (const Trap* other : world().find_objects_of_type<Trap>())
        if (other != this && other->playerisTrap) return true;
    return false;
}

void Trap::trace_event(const char* event) const {
    Trace& t = world().trace();
    if (t.on()) t.emit("trap", {{"trap", object().path()}, {"event", event}});
}

}  // namespace ld
