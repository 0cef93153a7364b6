/*
 * Casts a short ray from eyePoint in each update and calls InteractDoor on a closed, unlocked Door
 * that it meets. The flag doorOpener then holds back further openings until the delayed
 * DoorControllerOn clears it.
 */
#include "devices/DoorControll.h"

#include "devices/Door.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

namespace {
constexpr float kReach = 1.5f;
constexpr double kRest = 1.5;
}  // namespace

LD_COMPONENT(DoorControll, c) {
    c.help("Opens any unlocked closed door straight ahead of its eye point");
    c.field("eyePoint", &DoorControll::eyePoint,
            "Origin of the opener's ray, cast along its forward");
    c.method("DoorControllerOn", &DoorControll::DoorControllerOn);
}

void DoorControll::update() {
    const Object* eye = eyePoint.get();
    // Without an eye point there is no ray, so the opener stays idle and myRay keeps its last
    // value.
    if (!eye) return;
    myRay = world().service<Physics>().raycast(eye->position(), eye->forward(), kReach,
                                               LayerMask::everything(), QueryTriggers::Collide,
                                               &object());
    const Object* target = myRay.object.get();
    // The Door is looked up on the hit object, so hitting something without one ends the update
    // below.
    Door* door = target ? target->get_component<Door>() : nullptr;
    // A door open to its second side does not count as open here, so the opener swings it shut.
    if (!door || door->locked || !door->anim || door->anim->get_bool("open") || doorOpener) return;
    door->InteractDoor();
    // The ray is still cast during the rest, but this flag stops a second door from being opened
    // and a second timer from being started here.
    doorOpener = true;
    invoke(&DoorControll::DoorControllerOn, kRest);
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("doorOpener", {{"object", object().path()}, {"door", target->path()}});
}

void DoorControll::DoorControllerOn() {
    doorOpener = false;
}

}  // namespace ld
