/*
 * Copies the scene's gravity and tracing choice into the Physics service when the component
 * awakes.
 */
#include "platform/physics/PhysicsSettings.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace ld {

void PhysicsSettings::awake() {
    Physics& physics = world().service<Physics>();
    // The values are copied once, so a later change to either field does not reach the service by
    // itself.
    physics.set_gravity(gravity);
    physics.set_trace_contacts(trace_contacts);
}

LD_COMPONENT(PhysicsSettings, c) {
    c.help("The scene's gravity, and whether contacts and triggers are traced; one per scene");
    c.field("gravity", &PhysicsSettings::gravity, "Acceleration of falling bodies, m/s² (down is -Y)");
    c.field("traceContacts", &PhysicsSettings::trace_contacts, "Every contact and trigger enter and exit in the trace");
}

}  // namespace ld
