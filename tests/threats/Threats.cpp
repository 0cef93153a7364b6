/*
 * Drives the threats scene for the tests: it looks up the hunter and the player's components once,
 * then offers helpers that act and helpers that read the recorded events. The player helpers step
 * the frames their action needs, while place_hunter steps none and leaves that to the caller.
 */
#include "threats/Threats.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CharacterController.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"

namespace ld::test {

Threats::Threats(bool hunting, uint64_t seed) : Game(seed, "threats") {
    hunter = h.get<Morvek>("Hunter");
    // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(hunter);
    if (hunter && !hunting) {
        hunter->set_enabled(false);
        // The agent is a component of its own, so it is switched off along with the hunter.
        if (NavMeshAgent* agent = hunter->myAgent.get()) agent->set_enabled(false);
    }
    ray = h.get<PlayerRay>("Player");
    motor = h.get<FirstPersonController>("Player");
    capsule = h.get<CharacterController>("Player");
    EXPECT_TRUE(ray && motor && capsule);
}

void Threats::place_hunter(Vec3 feet, float yaw, MorvekEnum state) {
    // Without an agent only the facing, state and speed change.
    if (NavMeshAgent* agent = hunter->myAgent.get()) agent->warp(feet);
    h.find("Hunter")->set_rotation(euler_degrees(0.0f, yaw, 0.0f));
    hunter->myEnums = state;
    hunter->speed = Morvek::STOP_SPEED;
}

double Threats::hunter_state(std::string_view state, double from, std::string* cause) const {
    for (const TraceEvent* e : h.events("hunter"))
        if (e->time >= from - 1e-9 && e->str("state") == state) {
            if (cause) *cause = e->str("cause");
            return e->time;
        }
    return -1.0;
}

void Threats::go(Vec3 at) {
    h.find("Player")->set_position(at);
    h.step(2, kDt);
}

void Threats::look_at(std::string_view path) {
    const Object* target = h.find(path);
    ASSERT_TRUE(target) << path;
    Vec3 point = target->position();
    // The collider's centre is preferred, because an object's origin may lie at its edge or foot.
    if (const Collider* c = target->get_component<Collider>()) point = c->world_center();
    motor->aim_at(point);
    h.step(1, kDt);
}

void Threats::look_up() {
    // The small sideways offset keeps the aim off the exact vertical, where no heading is defined.
    motor->aim_at(h.find("Player/Camera")->position() + Vec3(0.01f, 10.0f, 0.0f));
    h.step(1, kDt);
}

void Threats::press(std::string_view button) {
    h.press(button);
    h.step(1, kDt);
}

int Threats::count(std::string_view type, std::string_view event, double from) const {
    int n = 0;
    // An empty `event` counts every event of the type.
    for (const TraceEvent* e : h.events(type))
        n += e->time >= from - 1e-9 && (event.empty() || e->str("event") == event);
    return n;
}

double Threats::when(std::string_view type, std::string_view event, double from) const {
    return first(type, from, [&](const TraceEvent& e) { return e.str("event") == event; });
}

int Threats::heard(std::string_view clip, double from) const {
    int n = 0;
    // Clips are named without their folder: "thud" matches "sfx/thud".
    for (const TraceEvent* e : h.events("sound"))
        n += e->time >= from - 1e-9 && e->str("clip") == "sfx/" + std::string(clip);
    return n;
}

}  // namespace ld::test
