/*
 * Keeps the dose of gas in the blur effect's iteration count and ends the day when it passes the
 * limit. The trigger callbacks count overlaps and set blurBool; update() reads that flag, raises
 * or lowers the dose and asks GameManager for a death. Only a granted request starts
 * deadNumerator(), which shows the collapse and restarts the day. Timed calls to isCoughFalser()
 * and DeadOpener() make the next cough and the next collapse possible again. The content rule at
 * the end checks that volumes, cameras and overlay are wired the way this flow needs.
 */
#include "threats/GasManager.h"

#include <cmath>

#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "flow/GameText.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/BlurEffect.h"
#include "platform/render/Camera.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"
#include "threats/GasMask.h"

namespace ld {

namespace {

// Compared with a dose that grows by one a second: a player who comes back while it is still 3
// collapses after about 4 s, not 7.
constexpr float kCollapseDose = 7.0f;
constexpr double kCollapseRest = 7.0;  // no second collapse within this
constexpr double kCoughRest = 2.0;     // out of the gas this long, the next stay coughs again

// An unset reference is passed over, so a missing camera or overlay does not stop the collapse
// halfway.
void show(const Ref<Object>& o, bool shown) {
    if (Object* p = o.get()) p->set_active(shown);
}

// Switches only the camera component and leaves its object active.
void enable_camera(const Ref<Object>& o, bool on) {
    if (Object* p = o.get())
        if (Camera* c = p->get_component<Camera>()) c->set_enabled(on);
}

}  // namespace

LD_COMPONENT(GasManager, c) {
    c.help("The gas room: its box volumes blur the view of a player without the mask, and past a dose of 7 the "
           "player collapses");
    c.field("myColliders", &GasManager::myColliders, "The gas volumes, box colliders on this object; made triggers");
    c.field("blur", &GasManager::blur, "The blur on the player's camera; its iteration count is the dose");
    c.field("normalCamera", &GasManager::normalCamera, "The player's camera object");
    c.field("deadCamera", &GasManager::deadCamera, "The first collapse camera (the day cycle's first capture camera)");
    c.field("fallCamera", &GasManager::fallCamera, "The second collapse camera (the day cycle's second)");
    c.field("bloodScreen", &GasManager::bloodScreen, "The blood overlay of a collapse (the day cycle's)");
    c.field("dead", &GasManager::dead, "A collapse is under way or was asked for within 7 s");
    c.field("blurBool", &GasManager::blurBool, "In the gas without the mask");
    c.method("isCoughFalser", &GasManager::isCoughFalser);
    c.method("DeadOpener", &GasManager::DeadOpener);
}

void GasManager::start() {
    isCough = false;
    playerRay = Ref<PlayerRay>(world().find_object_of_type<PlayerRay>());
    playerMotor = Ref<FirstPersonController>(world().find_object_of_type<FirstPersonController>());
    gasMask = Ref<GasMask>(world().find_object_of_type<GasMask>());
    dead = false;
    sendMessage = true;
    if (BlurEffect* b = blur.get()) {
        b->set_enabled(false);
        // The effect's own default count would start the first stay three seconds in.
        b->iterations = 0.0f;
    } else {
        log_warn_once("GasManager.blur." + object().path(), object().path(),
                      ": GasManager.blur is none; the gas does no harm");
    }
    // As triggers the volumes report the player's overlaps without blocking the way.
    for (const Ref<BoxCollider>& box : myColliders)
        if (BoxCollider* b = box.get()) b->is_trigger = true;
}

void GasManager::on_trigger_enter(Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    // Counts overlaps, not stays: stepping from volume A into an overlapping B makes it 1, then 2,
    // and only the first is an entry.
    if (inside_++ > 0) return;
    // Back within 2 s of leaving: the cough of the last stay still counts for this one.
    cancel_invoke(&GasManager::isCoughFalser);
    trace_event("entered");
}

void GasManager::on_trigger_stay(Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    if (gasMask && gasMask->maskOn) {
        // Putting the mask on in the gas lets update() lower the dose at once. isCough and
        // sendMessage are left as they are, so taking it off again in the same stay brings no
        // second cough or warning.
        blurBool = false;
        return;
    }
    blurBool = true;
    // Enabled here rather than in update(), which lowers the dose only while the effect is
    // enabled.
    if (BlurEffect* b = blur.get()) b->set_enabled(true);
    if (!isCough) {
        isCough = true;
        AudioManager::Play(&AudioManager::cough);
        trace_event("cough");
    }
}

void GasManager::on_trigger_exit(Collider& other) {
    // An exit without a counted entry is ignored, which keeps inside_ from going below 0.
    if (!other.object().compare_tag("Player") || inside_ == 0) return;
    // From one volume into the next is no way out of the gas.
    if (--inside_ > 0) return;
    blurBool = false;
    sendMessage = true;
    // The cough is released late, and on_trigger_enter() cancels the call, so stepping out for a
    // second and back in does not cough again. The warning was re-armed at once and can show on
    // that return.
    invoke(&GasManager::isCoughFalser, kCoughRest);
    trace_event("left");
}

void GasManager::isCoughFalser() { isCough = false; }

void GasManager::DeadOpener() { dead = false; }

void GasManager::update() {
    BlurEffect* b = blur.get();
    if (!b) return;
    const float dt = time().delta();
    if (blurBool) {
        b->iterations += dt;
        if (sendMessage) {
            sendMessage = false;
            GameText::Show("I can not breathe. I must go", 4.0f, 1.5f);
            trace_event("warning");
        }
    } else if (b->enabled()) {
        b->iterations -= dt;
    }
    // The blur goes off only when the dose has run below 0, so a dose of 4 takes about 4 s to
    // fade. The reset must come before trace_dose(), whose floor would turn -0.01 into -1.
    if (b->iterations < 0.0f && !blurBool) {
        b->iterations = 0.0f;
        b->set_enabled(false);
    }
    trace_dose();
    if (b->iterations > kCollapseDose && !dead) {
        // Scheduled before the gate is asked, so a refusal also holds dead for 7 s. If the dose is
        // still above 7 when DeadOpener() runs, the death is requested again; without dead that
        // would happen every frame.
        invoke(&GasManager::DeadOpener, kCollapseRest);
        dead = true;
        // Through the day cycle's gate: no collapse over a capture or a restart under way.
        GameManager* gm = GameManager::Instance.get();
        const bool granted = gm && gm->RequestDeath("gas");
        Trace& t = world().trace();
        if (t.on()) t.emit("gas", {{"event", "collapse"}, {"allowed", granted}, {"dose", b->iterations}});
        if (!granted) return;
        start_sequence(deadNumerator(), "deadNumerator");
        GameText::Show("I feel dizzy", 2.0f, 0.0f);
    }
}

// Takes 2.5 s in all: the first collapse camera at once, the second at 1.0 s, the blood and the
// dropped item at 1.5 s, the restart at 2.5 s. Each reference is fetched when its step comes,
// because its object may be gone after a wait.
Task GasManager::deadNumerator() {
    if (FirstPersonController* m = playerMotor.get()) m->set_enabled(false);
    enable_camera(normalCamera, false);
    show(deadCamera, true);
    co_await wait(1.0);
    enable_camera(deadCamera, false);
    show(fallCamera, true);
    co_await wait(0.5);
    show(bloodScreen, true);
    // The false marks a drop the player did not make, so it does not alert the hunter.
    if (PlayerRay* r = playerRay.get(); r && !r->movingObjName.empty()) r->DropItem(false);
    co_await wait(1.0);
    // Emptied just before the restart, because the dose goes on growing through the sequence while
    // the player lies in the gas.
    if (BlurEffect* b = blur.get()) b->iterations = 0.0f;
    if (GameManager* gm = GameManager::Instance.get()) gm->Restart_Game();
}

// Clears blurBool too, or update() would start raising the dose again; a player still in a volume
// gets it back from the next on_trigger_stay(). The overlap count stays, since the exits that
// lower it are still to come.
void GasManager::ClearExposure() {
    blurBool = false;
    if (BlurEffect* b = blur.get()) {
        b->iterations = 0.0f;
        b->set_enabled(false);
    }
    trace_dose();
}

// Reports only a change of the whole number, not every frame: going from 2.9 to 3.1 emits 3, and
// falling back to 2.9 emits 2. Without a blur the dose counts as 0.
void GasManager::trace_dose() {
    const BlurEffect* b = blur.get();
    const int dose = b ? static_cast<int>(std::floor(b->iterations)) : 0;
    if (dose == traced_dose_) return;
    traced_dose_ = dose;
    Trace& t = world().trace();
    if (t.on()) t.emit("gas", {{"event", "dose"}, {"dose", dose}});
}

void GasManager::trace_event(const char* event) const {
    Trace& t = world().trace();
    if (t.on()) t.emit("gas", {{"event", event}});
}

// The gas room hears of the player only through volumes on its own object (or moving with its
// body), and casts (the look ray, the roof test, the hunter's eyes) must pass through them; a
// collapse must show the cameras and the blood the day's reset puts back.
LD_CONTENT_RULE(gas_room_is_complete) {
    const GameManager* gm = ctx.world().find_object_of_type<GameManager>(true);
    for (const GasManager* g : ctx.world().find_objects_of_type<GasManager>(true)) {
        const Object& o = g->object();
        if (!g->blur && !ctx.checking_template)
            ctx.report(&o, "GasManager.blur", "needs the blur on the player's camera: it holds the dose");
        if (g->myColliders.empty()) ctx.report(&o, "GasManager.myColliders", "needs at least one gas volume");
        for (const Ref<BoxCollider>& box : g->myColliders) {
            if (!box) continue;
            // A collider on another object still passes when it is attached to this object's body,
            // as its contacts then reach this component as well.
            const Rigidbody* body = box->attached_body();
            if (&box->object() != &o && !(body && &body->object() == &o))
                ctx.report(&o, "GasManager.myColliders",
                           "the volume on \"" + box->object().path() +
                               "\" is neither on the gas room's object nor moves with its body: the room would not "
                               "feel the player in it");
            if (box->object().layer() != layers::kIgnoreRaycast)
                ctx.report(&box->object(), "layer",
                           "a gas volume belongs on \"Ignore Raycast\", which the look ray and the hunter's eyes "
                           "pass through");
        }
        if (!gm || ctx.checking_template) continue;
        // Compares by identity, so an equal-looking second camera is reported, while a reference
        // unset on both sides passes.
        auto same = [&](const Ref<Object>& mine, const Object* theirs, const char* field) {
            if (mine.get() != theirs)
                ctx.report(&o, std::string("GasManager.") + field, "must be the day cycle's, which the restart resets");
        };
        same(g->normalCamera, gm->normalCam ? &gm->normalCam->object() : nullptr, "normalCamera");
        same(g->deadCamera, gm->deadCam ? &gm->deadCam->object() : nullptr, "deadCamera");
        same(g->fallCamera, gm->fallCam ? &gm->fallCam->object() : nullptr, "fallCamera");
        same(g->bloodScreen, gm->bloodScreen.get(), "bloodScreen");
    }
}

}  // namespace ld
