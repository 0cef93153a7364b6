/*
 * Moves the player to a fixed point when a collider whose object is tagged "Player" enters the
 * zone.
 */
#include "devices/ResetPosition.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

namespace ld {

LD_COMPONENT(ResetPosition, c) {
    c.help(
        "A trigger zone: whatever tagged \"Player\" enters it is put back at playerResetTransform");
    c.field("playerResetTransform", &ResetPosition::playerResetTransform,
            "The point the player is put back to");
    c.field("Player", &ResetPosition::Player, "The player's object");
}

void ResetPosition::on_trigger_enter(Collider& other) {
    if (!other.object().compare_tag("Player")) return;
    // The object moved is the one in the Player field, not the one that entered, and nothing
    // happens if either reference is empty. Only the position is written, so rotation is kept.
    Object* player = Player.get();
    const Object* to = playerResetTransform.get();
    if (!player || !to) return;
    player->set_position(to->position());
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("reset", {{"object", player->path()}, {"position", to->position()}});
}

}  // namespace ld
