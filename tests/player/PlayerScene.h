#pragma once
// The player in a bare room: a floor, the sound bank and the player's template (standing at the
// origin, facing +Z, eyes at 1.65 m, with its on-screen controls), plus whatever a test adds.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "flow/AudioManager.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Text.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"
#include "support/Harness.h"

namespace ld::test {

inline constexpr float kEyeHeight = 1.65f;

inline std::string player_scene(std::string_view extra) {
    std::string s = R"({"objects": [
  {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
  {"name": "SoundBank", "components": [{"type": "AudioSource"}, {"type": "AudioManager",
    "crouchSniff": "sfx/crouchSniff", "drawer": "sfx/drawer", "cabinet": "sfx/cabinet", "fridgeDoor": "sfx/fridgeDoor",
    "takeItem": "sfx/takeItem", "DropItem": "sfx/DropItem", "door": "sfx/door", "closetDoor": "sfx/closetDoor"}]},
  {"name": "Player", "template": "player", "position": [0, 0.95, 0]})";
    if (!extra.empty()) s += ",\n" + std::string(extra);
    s += "]}";
    return s;
}

struct PlayerScene {
    Harness h;
    Object* player = nullptr;
    PlayerRay* ray = nullptr;
    FirstPersonController* fpc = nullptr;
    CharacterController* capsule = nullptr;

    explicit PlayerScene(std::string_view extra = "") {
        EXPECT_TRUE(h.load_scene_text(player_scene(extra), "player_scene.json"));
        for (const LoadIssue& i : h.issues()) ADD_FAILURE() << i.to_string();
        player = h.find("Player");
        ray = h.get<PlayerRay>("Player");
        fpc = h.get<FirstPersonController>("Player");
        capsule = h.get<CharacterController>("Player");
        h.step(3);  // starts, and the capsule settles on the floor
    }

    Object* button(std::string_view name) {
        return h.find("Player/Controls/Buttons/" + std::string(name));
    }
    bool shown(std::string_view name) {
        Object* b = button(name);
        return b && b->active_self();
    }
    Object* hand(std::string_view field) {
        return h.find("Player/Camera/Hands/" + std::string(field));
    }
    std::string ammo_text() { return h.get<Text>("Player/Controls/AmmoText")->text; }

    // Turns the view to face a point or an object, as a player would.
    void aim(Vec3 point) { fpc->aim_at(point); }
    void aim(std::string_view path) { aim(h.find(path)->position()); }

    // Sounds started so far of a clip ("takeItem" for sfx/takeItem).
    int sounds(std::string_view clip) {
        int n = 0;
        for (const TraceEvent* e : h.events("sound"))
            if (e->str("clip") == "sfx/" + std::string(clip)) ++n;
        return n;
    }
    int events(std::string_view type) { return static_cast<int>(h.events(type).size()); }
};

}  // namespace ld::test
