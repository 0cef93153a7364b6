/*
 * Runs as a short chain of timed calls: start schedules Init, which draws a spot, moves the object
 * there and schedules ScriptCloser, which switches the component off. The draw uses the world's
 * random source, and its index stays in randCount for the trace.
 */
#include "threats/Spawners.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"

namespace ld {

LD_COMPONENT(Spawners, c) {
    c.help("Moves one object to a random spot among several, 1 s after the scene starts");
    c.field("spawnPos", &Spawners::spawnPos, "The candidate spots (at least one)");
    c.field("spawnObj", &Spawners::spawnObj, "The object to place");
    c.method("Init", &Spawners::Init);
    c.method("ScriptCloser", &Spawners::ScriptCloser);
}

void Spawners::start() {
    invoke(&Spawners::Init, 1.0);
}

void Spawners::Init() {
    Object* thing = spawnObj.get();
    const int n = static_cast<int>(spawnPos.size());
    // With three spots the draw gives 0, 1 or 2; an empty list draws nothing and leaves randCount
    // as it was.
    if (n > 0) randCount = world().random().range(0, n);
    // An unset entry can be drawn too: it gives a null spot, and the object then stays put.
    Object* spot = n > 0 ? spawnPos[static_cast<size_t>(randCount)].get() : nullptr;
    if (thing && spot) {
        thing->set_position_and_rotation(spot->position(), spot->rotation());
        thing->set_parent(spot, true);
    } else {
        // Nothing to draw from, or nothing to place: it stays where it was authored.
        log_warn_once("spawners:" + object().path(), object().path(), ": Spawners has ",
                      thing ? "no spot to put its object at" : "no object to place", "; nothing moves");
    }
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("spawn", {{"object", thing ? thing->name() : std::string()},
                             {"spot", spot ? spot->path() : std::string()},
                             {"index", randCount}});
    // Scheduled when nothing could be placed as well, so the component switches itself off about 2
    // s after start either way.
    invoke(&Spawners::ScriptCloser, 1.0);
}

void Spawners::ScriptCloser() {
    set_enabled(false);
}

LD_CONTENT_RULE(spawners_have_spots) {
    for (const Spawners* s : ctx.world().find_objects_of_type<Spawners>(true)) {
        bool any = false;
        for (const Ref<Object>& p : s->spawnPos) any = any || static_cast<bool>(p);
        if (!any) ctx.report(&s->object(), "Spawners.spawnPos", "needs at least one spot");
        if (!s->spawnObj) ctx.report(&s->object(), "Spawners.spawnObj", "needs an object to place");
    }
}

}  // namespace ld
