/*
 * Builds the scene a device test runs in and turns the test's wishes into frames of the harness.
 * The constructor joins the player, a sound bank and the test's objects into one JSON text, loads
 * it and runs one frame before the test's first check. Looking and pressing each end in a step,
 * while hold_item only changes the hand and needs a later frame to take effect. The readers at the
 * end filter the harness's trace events by kind.
 */
#include "House.h"

#include <gtest/gtest.h>

#include "flow/AudioManager.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"
#include "player/PlayerRay.h"

namespace ld::test {

namespace {

// Every clip field of the bank, set to the generated clip of the same name. The clips are read
// once for all the tests of the program.
std::string bank_clips(Assets& assets) {
    static std::vector<std::pair<std::string, Asset<AudioClip>>> clips;
    const TypeInfo* bank = Registry::instance().find("AudioManager");
    if (clips.empty())
        for (const FieldInfo& f : bank->fields)
            if (f.type->kind == FieldKind::Asset)
                clips.emplace_back("sfx/" + f.key, assets.load<AudioClip>("sfx/" + f.key));
    std::string out;
    // Each member starts with a comma because the text follows the AudioManager's "type" key
    // directly, still inside its braces.
    for (const FieldInfo& f : bank->fields)
        if (f.type->kind == FieldKind::Asset) out += ", \"" + f.key + "\": \"sfx/" + f.key + "\"";
    // Each House has a world with its own assets, so the cached clips are put into them on every
    // call; a clip that failed to load is skipped.
    for (const auto& [name, clip] : clips)
        if (clip) assets.put(name, std::const_pointer_cast<AudioClip>(clip));
    return out;
}

}  // namespace

std::string box(std::string_view name, std::string_view position, std::string_view keys,
                std::string_view components, std::string_view size) {
    std::string out =
        "{\"name\": \"" + std::string(name) + "\", \"position\": " + std::string(position);
    if (!keys.empty()) out += ", " + std::string(keys);
    out += ", \"components\": [{\"type\": \"BoxCollider\", \"size\": " + std::string(size) + "}";
    if (!components.empty()) out += ", " + std::string(components);
    return out + "]}";
}

House::House(std::string_view objects) {
    const std::string scene = R"({"objects": [
        {"name": "Player", "tag": "Player", "components": [{"type": "PlayerRay", "cam": "Player/Cam"}],
         "children": [{"name": "Cam", "position": [0, 1.6, 0]}]},
        {"name": "Bank", "components": [{"type": "AudioSource"}, {"type": "AudioManager")" +
                              bank_clips(h.world().assets()) + "}]}" +
                              (objects.empty() ? "" : ",\n") + std::string(objects) + "]}";
    EXPECT_TRUE(h.load_scene_text(scene, "house.json"));
    for (const LoadIssue& issue : h.issues()) ADD_FAILURE() << issue.to_string();
    ray = h.get<PlayerRay>("Player");
    h.step();
}

void House::look_at(std::string_view path) {
    Object* target = h.find(path);
    ASSERT_TRUE(target) << path;
    // An object's origin can lie outside its collider: the well of the mechanism tests stands at y
    // 0 with its collider centred 1 m higher, so aiming at the origin would miss it.
    Vec3 point = target->position();
    if (const Collider* c = target->get_component<Collider>()) point = c->world_center();
    h.find("Player/Cam")->look_at(point);
    h.step();
}

void House::look_away() {
    Object* cam = h.find("Player/Cam");
    // The small z offset keeps the view from pointing exactly along the up axis, where a look
    // rotation has no defined heading.
    cam->look_at(cam->position() + Vec3(0.0f, 10.0f, 0.01f));
    h.step();
}

void House::hold_item(std::string item) {
    ray->movingObjName = std::move(item);
}

void House::press(std::string_view button, float dt) {
    h.press(button);
    h.step(1, dt);
}

// The 1e-9 absorbs rounding, so a frame that ends exactly at `time` still runs: from 0.75 with dt
// 0.25 and time 1.0, one frame runs.
void House::run_until(double time, float dt) {
    while (now() + dt <= time + 1e-9) h.step(1, dt);
}

bool House::shown(std::string_view path) {
    Object* o = h.find(path);
    EXPECT_TRUE(o) << path;
    // Only the object's own flag counts, not its parents'; a wrong path fails the test and reads
    // as hidden.
    return o && o->active_self();
}

std::vector<std::string> House::sounds() const {
    std::vector<std::string> out;
    for (const TraceEvent* e : h.events("sound")) {
        std::string clip = e->str("clip");
        if (clip.rfind("sfx/", 0) == 0) clip.erase(0, 4);
        out.push_back(clip);
    }
    return out;
}

std::vector<double> House::sound_times(std::string_view clip) const {
    std::vector<double> out;
    for (const TraceEvent* e : h.events("sound"))
        if (e->str("clip") == "sfx/" + std::string(clip)) out.push_back(e->time);
    return out;
}

std::vector<std::string> House::actions(std::string_view object_path) const {
    std::vector<std::string> out;
    for (const TraceEvent* e : h.events("device"))
        if (e->str("object") == object_path) out.push_back(e->str("action"));
    return out;
}

}  // namespace ld::test
