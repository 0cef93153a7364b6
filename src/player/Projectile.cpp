/*
 * Sends a projectile's kind, tag and position to the world's trace under an event name the caller
 * gives, and reports its end from the destroy hook.
 */
#include "player/Projectile.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld {

LD_COMPONENT(Projectile, c) {
    c.help("A carrot or a thrown knife in flight: tells the trace when it is made, re-tagged and gone");
    c.field("kind", &Projectile::kind, "What flies: \"carrot\" or \"knife\"");
}

void Projectile::trace(const char* event) const {
    Trace& t = world().trace();
    if (t.on())
        t.emit("projectile", {{"event", event},
                              {"kind", kind},
                              {"tag", object().tag()},
                              {"position", object().position()}});
}

// Reads the object's tag and position, so it must run while the object still exists.
void Projectile::on_destroy() {
    trace("destroyed");
}

}  // namespace ld
