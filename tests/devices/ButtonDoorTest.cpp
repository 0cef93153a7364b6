#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "player/PlayerScene.h"

namespace ld::test {
namespace {

// The garden door ahead to the left, the WC door ahead to the right, and a plain door-tagged box
// named otherwise between them.
constexpr const char* kDoors = R"(
  {"name": "GardenDoor", "template": "garden_door", "position": [-1.6, 0, 1.2],
   "components": [{"type": "GardenDoor", "gardenDoor": "/Player/Controls/Buttons/GardenDoor"}]},
  {"name": "Toilet", "template": "wc_door", "position": [0.6, 0, 1.2],
   "components": [{"type": "WcDoor", "wcBTn": "/Player/Controls/Buttons/Wc"}]},
  {"name": "Cupboard", "tag": "Door", "layer": "Interactable", "position": [0, 1.65, 1.2],
   "components": [{"type": "BoxCollider", "size": [0.4, 0.4, 0.1]}]})";

TEST(ButtonDoors, EachShowsItsButtonOnlyWhileLookedAtAndToggles) {
    struct Case {
        const char* door;
        Vec3 look_at;
        const char* button;
        const char* press;
        const char* clip;
    };
    for (const Case c :
         {Case{"GardenDoor", Vec3(-1.1f, 1.5f, 1.2f), "GardenDoor", "gardendoor", "door"},
          Case{"Toilet", Vec3(1.0f, 1.5f, 1.2f), "Wc", "wc", "closetDoor"}}) {
        PlayerScene s(kDoors);
        EXPECT_FALSE(s.shown(c.button));
        s.aim(c.look_at);
        s.h.step(2);
        ASSERT_EQ(s.ray->hit.object, s.h.find(c.door));
        EXPECT_TRUE(s.shown(c.button)) << c.door;
        EXPECT_FALSE(s.shown("Take")) << c.door;  // its own button, not "take"

        Animator* anim = s.h.get<Animator>(c.door);
        s.h.press(c.press);
        s.h.step(2);
        EXPECT_TRUE(anim->get_bool("open")) << c.door;
        EXPECT_EQ(s.sounds(c.clip), 1) << c.door;
        s.h.press(c.press);
        s.h.step();
        EXPECT_FALSE(anim->get_bool("open")) << c.door;
        s.h.run_for(1.0);  // swung shut again

        // Something else, and empty space, hide it.
        s.aim(Vec3(0.0f, 1.65f, 1.2f));
        s.h.step(2);
        ASSERT_EQ(s.ray->hit.object, s.h.find("Cupboard"));
        EXPECT_FALSE(s.shown(c.button)) << c.door;
        s.aim(c.look_at);
        s.h.step(2);
        ASSERT_TRUE(s.shown(c.button));
        s.aim(Vec3(0.0f, 30.0f, 0.0f));
        s.h.step(2);
        EXPECT_FALSE(s.shown(c.button)) << c.door;
        // Pressed while not looked at, nothing happens.
        s.h.press(c.press);
        s.h.step();
        EXPECT_FALSE(anim->get_bool("open")) << c.door;
    }
}

}  // namespace
}  // namespace ld::test
