/*
 * Counts the lifecycle callbacks a component receives and, while the shared log is set, appends
 * them under the recorder's label, so that tests can compare their order across objects.
 */
#include "TestComponents.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace ld::test {

void Recorder::note(const char* what) {
    // The log is null by default, so noting is opt-in; label "a" gives "a:enable".
    if (log) log->push_back(label + ":" + what);
}
void Recorder::awake() {
    ++awakes;
    note("awake");
}
void Recorder::on_enable() {
    ++enables;
    note("enable");
}
void Recorder::start() {
    ++starts;
    recorders_seen_at_start = static_cast<int>(world().find_objects_of_type<Recorder>(true).size());
    note("start");
}
void Recorder::on_disable() {
    ++disables;
    note("disable");
}
void Recorder::on_destroy() {
    ++destroys;
    note("destroy");
}

// Calls by name, such as invoke("Ping", 0.1), depend on the strings registered here.
LD_COMPONENT(Recorder, c) {
    c.field("label", &Recorder::label, "A name for the log");
    c.field("other", &Recorder::other, "Any object");
    c.field("peer", &Recorder::peer, "Another recorder");
    c.field("list", &Recorder::list, "Several objects");
    c.field("count", &Recorder::count, "A whole number");
    c.field("weight", &Recorder::weight, "A number");
    c.method("Ping", &Recorder::Ping);
    c.method("Pong", &Recorder::Pong);
    c.method("Add", &Recorder::Add);
    c.method("Weigh", &Recorder::Weigh);
}

}  // namespace ld::test
