#include "threats/Hide.h"

#include <limits>

#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "platform/render/Camera.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"

namespace ld {

namespace {

constexpr float kReach = 3.0f;
constexpr double kDoorOpen = 0.5;     // a locker's door is open when the view switches
constexpr double kDoorShut = 0.3;     // and shut again this much later
constexpr float kDoorCloseSound = 0.8f;

const char* kind_name(int kind) {
    static const char* const names[] = {"silent", "locker", "bath", "car", "bed"};
    return names[kind];
}

bool player_dead() {
    const GameManager* gm = GameManager::Instance.get();
    return gm && gm->playerisDead;
}

}  // namespace

LD_COMPONENT(Hide, c) {
    c.help(
        "A hiding place: the object looked at to hide is tagged \"hide\" and named as this one; a "
        "locker's is a child of an object tagged \"locker\" whose Animator has the bool \"open\"");
    c.field("playerCamera", &Hide::playerCamera, "The player's own camera");
    c.field("hideCamera", &Hide::hideCamera, "The camera inside this hiding place; off at start");
    c.field("hiderTime", &Hide::hiderTime,
            "Seconds from the press to the switch, for hiding places that are not lockers");
    c.field("hide", &Hide::hide, "The player is inside");
    c.method("_Hide", &Hide::_Hide);
    c.method("_NoHide", &Hide::_NoHide);
}

void Hide::start() {
    Device::start();
    playerMotor = Ref<FirstPersonController>(world().find_object_of_type<FirstPersonController>());
    show(hideCamera, false);
    if (!hideCamera)
        log_warn_once("Hide.hideCamera." + object().path(), object().path(),
                      ": Hide.hideCamera is none; hidden here, the player keeps its own view");
}

void Hide::update() {
    const FirstPersonController* motor = playerMotor.get();
    playerDist = motor ? glm::distance(motor->object().position(), object().position())
                       : std::numeric_limits<float>::infinity();
    const bool press = pressed("hide");
    if (!press) return;
    const Object* target = playerRay ? playerRay->hit.object.get() : nullptr;

    // In: the player looks at this hiding place from close by and is in no other, nor on the way
    // into or out of one (one press must not take the player out of one and into the next).
    if (target && target->compare_tag("hide") && target->name() == object().name() &&
        playerDist < kReach && proccess && !hide && !player_busy_elsewhere()) {
        kind_ = kind_of(*target);
        proccess = false;
        trace_event("in");
        if (kind_ == Kind::Locker) {
            play_switch_sound(true);
            switch_ = start_sequence(_HideLocker(), "_HideLocker");
            if (FirstPersonController* m = playerMotor.get()) m->set_enabled(false);
        } else {
            invoke(&Hide::_Hide, hiderTime);
            play_switch_sound(true);
        }
        return;
    }

    // Out: whatever the frozen view happens to hit, even nothing; the way out is the way in.
    if (hide && proccess && !player_dead()) {
        proccess = false;
        trace_event("out");
        if (kind_ == Kind::Locker) {
            switch_ = start_sequence(_NOHideLocker(), "_NOHideLocker");
        } else {
            invoke(&Hide::_NoHide, hiderTime);
        }
        play_switch_sound(false);
    }
}

void Hide::_Hide() {
    view_inside(true);
    settle(true);
}

void Hide::_NoHide() {
    if (leave_called_off()) return;
    view_inside(false);
    settle(false);
}

Task Hide::_HideLocker() {
    set_door(true);
    co_await wait(kDoorOpen);
    view_inside(true);
    co_await wait(kDoorShut);
    set_door(false);
    settle(true);
}

Task Hide::_NOHideLocker() {
    set_door(true);
    co_await wait(kDoorOpen);
    if (leave_called_off()) {
        set_door(false);
        co_return;
    }
    view_inside(false);
    co_await wait(kDoorShut);
    set_door(false);
    if (leave_called_off()) co_return;
    settle(false);
}

void Hide::view_inside(bool inside) {
    // Without a camera of its own the hiding place leaves the player's view on.
    if (Camera* c = playerCamera.get(); c && (hideCamera || !inside)) c->set_enabled(!inside);
    show(hideCamera, inside);
}

void Hide::settle(bool inside) {
    hide = inside;
    proccess = true;
    if (FirstPersonController* m = playerMotor.get()) m->set_enabled(!inside);
    if (playerRay) playerRay->hide = hide;
    trace_event(inside ? "hidden" : "left");
}

void Hide::ResetHiding() {
    const bool involved = hide || !proccess;
    stop_sequence(switch_);
    switch_ = SequenceId{};
    cancel_invoke(&Hide::_Hide);
    cancel_invoke(&Hide::_NoHide);
    if (kind_ == Kind::Locker) set_door(false);
    hide = false;
    proccess = true;
    view_inside(false);
    if (involved) trace_event("reset");
}

bool Hide::leave_called_off() {
    if (!player_dead()) return false;
    // The capture owns the controls and the cameras now; the day's reset empties this place.
    trace_event("called off");
    return true;
}

bool Hide::player_busy_elsewhere() const {
    if (playerRay && playerRay->hide) return true;
    for (const Hide* other : world().find_objects_of_type<Hide>())
        if (other != this && (other->hide || !other->proccess)) return true;
    return false;
}

Hide::Kind Hide::kind_of(const Object& target) {
    const Object* parent = target.parent();
    if (!parent) return Kind::Silent;
    if (parent->compare_tag("locker")) return Kind::Locker;
    if (target.name() == "Bath") return Kind::Bath;
    if (target.name() == "CarInsideCollider") return Kind::Car;
    return Kind::Bed;
}

void Hide::play_switch_sound(bool in) const {
    switch (kind_) {
        case Kind::Silent:
            break;
        case Kind::Locker:
            play(&AudioManager::metalCabinetOpen);
            play(&AudioManager::metalCabinetClose, kDoorCloseSound);
            break;
        case Kind::Bath:
            play(&AudioManager::waterFoodStep);
            break;
        case Kind::Car:
            play(in ? &AudioManager::enterCar : &AudioManager::exitCar);
            break;
        case Kind::Bed:
            play(&AudioManager::bed);
            break;
    }
}

Animator* Hide::locker_door() const {
    for (Object* o = &object(); o; o = o->parent())
        if (Animator* a = o->get_component<Animator>()) return a;
    return nullptr;
}

void Hide::set_door(bool open) const {
    if (Animator* a = locker_door()) a->set_bool("open", open);
}

void Hide::trace_event(const char* event) const {
    Trace& t = world().trace();
    if (t.on())
        t.emit("hide", {{"place", object().path()},
                        {"event", event},
                        {"kind", kind_name(static_cast<int>(kind_))}});
}

// Every hiding place can be found: an object tagged "hide" of its name to look at, and a name no
// other hiding place has (two of one name would both take the player in at one press). Its
// cameras are the device frame's references, which must be set.
LD_CONTENT_RULE(hiding_places_are_usable) {
    const std::vector<Hide*> places = ctx.world().find_objects_of_type<Hide>(true);
    for (const Hide* h : places) {
        const Object& o = h->object();
        bool seen = false;
        for (const auto& t : ctx.world().objects()) seen = seen || (t->compare_tag("hide") && t->name() == o.name());
        if (!seen)
            ctx.report(&o, "Hide", "no object tagged \"hide\" is named \"" + o.name() + "\": nobody can hide here");
        for (const Hide* other : places)
            if (other != h && other->object().name() == o.name()) {
                ctx.report(&o, "name", "another hiding place is also named \"" + o.name() +
                                           "\": one press would take the player into both");
                break;
            }
    }
}

}  // namespace ld
