/*
 * Loads the hunter's scene for a test and carries out the moves tests share: placing the hunter
 * and the player, landing a blow and searching the trace. The constructor resolves the object and
 * component pointers once, and the placing and striking methods then use them unchecked. Blows are
 * handed straight to the hunter instead of going through physics, so their effect can be read
 * before the next step.
 */
#include "HunterScene.h"

#include <filesystem>

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/Navigation.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"

namespace ld::test {

namespace {
// One folder for the whole run, so the fixture's navigation mesh is baked once.
const std::string& nav_cache() {
    static TempDir dir;
    return dir.path();
}
}  // namespace

HunterScene::HunterScene(uint64_t seed, const std::function<void(HunterScene&)>& edit) : h(HarnessOptions{seed}) {
    h.world().service<Navigation>().set_cache_dir(nav_cache());
    EXPECT_TRUE(h.load_scene("hunter"));
    for (const LoadIssue& i : h.issues()) ADD_FAILURE() << i.to_string();
    body = h.find("Hunter");
    hunter = h.get<Morvek>("Hunter");
    agent = h.get<NavMeshAgent>("Hunter");
    player = h.find("Player");
    ray = h.get<PlayerRay>("Player");
    fpc = h.get<FirstPersonController>("Player");
    // Runs after the pointers are resolved, so the edit can use them, and before any step has been
    // taken.
    if (edit) edit(*this);
}

bool HunterScene::run_until(const std::function<bool()>& done, double limit, float dt) {
    const double end = now() + limit;
    while (now() < end) {
        if (done()) return true;
        step(1, dt);
    }
    // One last look, so a condition met by the final frame still counts.
    return done();
}

void HunterScene::place_hunter(Vec3 feet, float yaw, MorvekEnum state) {
    agent->warp(feet);
    body->set_rotation(euler_degrees(0.0f, yaw, 0.0f));
    hunter->myEnums = state;
    hunter->speed = Morvek::STOP_SPEED;
}

void HunterScene::place_player(Vec3 feet) {
    player->set_position(feet + Vec3(0, 0.95f, 0));
}

void HunterScene::strike(std::string_view tag, Vec3 from) {
    Object& blow = h.world().create_object("Blow");
    blow.set_tag(std::string(tag));
    blow.set_position(from);
    // The contact lies 0.35 m from a point 1.2 m above the hunter's origin, on the side of `from`,
    // and its normal points from the blow to the hunter. For `from` 1 m behind that point on Z,
    // the contact is at z -0.35 and the normal is (0, 0, 1). `from` must not be that point itself,
    // as there would be no direction to normalise.
    Collision c;
    c.object = &blow;
    const Vec3 at = body->position() + Vec3(0, 1.2f, 0);
    c.contacts.push_back(ContactPoint{at + glm::normalize(from - at) * 0.35f, glm::normalize(at - from), 0.0f});
    hunter->on_collision_enter(c);
    h.world().destroy(blow);
}

std::vector<std::string> HunterScene::states() const {
    std::vector<std::string> out;
    for (const TraceEvent* e : h.events("hunter")) out.push_back(e->str("state"));
    return out;
}

std::vector<double> HunterScene::sound_times(std::string_view clip) const {
    std::vector<double> out;
    for (const TraceEvent* e : h.events("sound"))
        if (e->str("clip") == "sfx/" + std::string(clip)) out.push_back(e->time);
    return out;
}

double HunterScene::first(std::string_view type, std::string_view key, std::string_view value, double after) const {
    for (const TraceEvent* e : h.events(type))
        if (e->time > after && e->str(key) == value) return e->time;
    return -1.0;
}

}  // namespace ld::test
