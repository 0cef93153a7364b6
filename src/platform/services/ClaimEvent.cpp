/*
 * Keeps one list of claim handlers for the worlds that use it and picks out those of a given world
 * by their owner. Destroyed owners are swept out on subscribing, counting and raising.
 */
#include "platform/services/ClaimEvent.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace ld {

// Ids start at 1 and are not reused, so an old id cannot remove a newer subscription.
int ClaimEvent::subscribe(Component& owner, Handler handler) {
    forget_dead();
    const int id = next_++;
    entries_.push_back(Entry{id, Ref<Component>(&owner), std::move(handler)});
    return id;
}

void ClaimEvent::unsubscribe(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void ClaimEvent::forget_dead() {
    std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
}

// The sweep must come first, because the count dereferences each owner.
int ClaimEvent::listeners(const World& world) {
    forget_dead();
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const Entry& e) { return &e.owner->world() == &world; }));
}

int ClaimEvent::raise(const World& world, int32_t value) {
    forget_dead();
    // A handler may subscribe or unsubscribe while it runs: call a copy, checking each owner again.
    const std::vector<Entry> now = entries_;
    int n = 0;
    for (const Entry& e : now) {
        Component* c = e.owner.get();
        if (!c || &c->world() != &world) continue;
        // If handler 1 of three unsubscribes 3, then 3 is skipped and the result is 2. A handler
        // added meanwhile is not in the copy and first hears the next claim.
        const bool still = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == e.id; });
        if (!still) continue;
        e.handler(value);
        ++n;
    }
    return n;
}

// what is the name of the field that holds value, such as "day"; a null reason leaves that field
// out.
void trace_claim(World& world, const char* service, const char* what, int value, bool ok, const char* reason) {
    Trace& t = world.trace();
    if (!t.on()) return;
    std::vector<TraceField> f{{"service", service}, {what, value}, {"ok", ok}};
    if (reason) f.push_back({"reason", reason});
    t.emit("claim", std::move(f));
}

}  // namespace ld
