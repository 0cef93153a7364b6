/*
 * Picks one of two swing directions by which handle is nearer the player. update keeps both
 * distances fresh, and InteractDoor, reached through on_take or its registered name, compares them
 * and flips the Animator's "open" or "open1".
 */
#include "devices/Door.h"

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

LD_COMPONENT(Door, c) {
    c.help(
        "A hinged door swinging away from the player; carries its Animator (\"open\", \"open1\")");
    c.field("player", &Door::player,
            "The player's object: its distance to the handles picks the side");
    c.field("handle1", &Door::handle1, "Handle on the first face (nearer it: \"open\")");
    c.field("handle2", &Door::handle2,
            "Handle on the second face (nearer it, or level: \"open1\")");
    c.field("locked", &Door::locked, "Ignores every interaction while set");
    c.method("InteractDoor", &Door::InteractDoor);
}

void Door::start() {
    anim = Ref<Animator>(get_component<Animator>());
    refresh_distances();
}

void Door::update() {
    refresh_distances();
}

// A missing reference leaves the old distance in place. With no player both stay 0, which counts
// as level and picks "open1".
void Door::refresh_distances() {
    const Object* p = player.get();
    if (!p) return;
    if (const Object* h = handle1.get()) handle1Dist = glm::distance(p->position(), h->position());
    if (const Object* h = handle2.get()) handle2Dist = glm::distance(p->position(), h->position());
}

void Door::on_take() {
    InteractDoor();
    AudioManager::Play(&AudioManager::door);
}

void Door::InteractDoor() {
    Animator* a = anim.get();
    if (locked || !a) {
        Trace& trace = world().trace();
        if (trace.on())
            trace.emit("door", {{"object", object().path()}, {"locked", locked}, {"moved", false}});
        return;
    }
    // Distances of 1.0 and 1.5 pick "open". A second call from the same side flips that bool back,
    // and the door shuts.
    const char* picked = handle1Dist < handle2Dist ? "open" : "open1";
    a->set_bool(picked, !a->get_bool(picked));
    // An open door closes whichever side it swung to and wherever the player stands.
    if (a->get_bool("open") && handle1Dist > handle2Dist) {
        // From the other side, at 1.5 and 1.0, the flip has just set "open1" while "open" was
        // still true. Both are cleared, so the door shuts instead of holding two open states.
        a->set_bool("open1", false);
        a->set_bool("open", false);
    }
    // The mirror case: "open1" was set earlier, and the player now stands nearer the first handle.
    if (a->get_bool("open1") && handle1Dist < handle2Dist) {
        a->set_bool("open", false);
        a->set_bool("open1", false);
    }
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("door", {{"object", object().path()},
                            {"locked", false},
                            {"moved", true},
                            {"open", a->get_bool("open")},
                            {"open1", a->get_bool("open1")}});
}

}  // namespace ld
