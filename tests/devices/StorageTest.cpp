/*
 * Presses the take button on drawers and on cabinet and fridge doors in small scenes, then checks
 * travel, flags, animator state and sounds. Each test first aims the look ray and steps once so
 * that the ray finds its target, and only then presses take and steps again. A drawer's travel is
 * read from its local position, so with a frame time of 0.01 s the expected distances come from
 * counting frames at one metre a second. The last test lays a knife in a drawer and follows it
 * out.
 */
#include <gtest/gtest.h>

#include <string>

#include "devices/Drawer.h"
#include "platform/anim/Animator.h"
#include "player/PlayerScene.h"

namespace ld::test {
namespace {

// A drawer at eye height 1 m ahead, its front towards the player (it slides out along -Z).
constexpr const char* kDrawer =
    R"({"name": "Chest", "position": [0, 1.4, 1.2], "rotation": [0, 90, 0], "children": [{"name": "Drawer", "template": "drawer"}]})";

struct DrawerScene : PlayerScene {
    Drawer* drawer = nullptr;
    Object* obj = nullptr;
    explicit DrawerScene(bool locked = false) : PlayerScene(kDrawer) {
        obj = h.find("Chest/Drawer");
        drawer = obj->get_component<Drawer>();
        drawer->locked = locked;
        aim(Vec3(0.0f, 1.4f, 1.0f));
        h.step();
        // A gtest ASSERT returns from the function it stands in and so can't be used in a
        // constructor; a miss here is recorded and the test runs on.
        EXPECT_EQ(ray->hit.object, obj);
    }
    // The chest's quarter turn maps the drawer's own +X to the world's -Z, so the way towards the
    // player is read on local x.
    float out() { return obj->local_position().x; }
    // The frame stepped here already moves the drawer 0.01 m, so the distances below count it.
    void take() {
        h.press("take");
        h.step(1, 0.01f);
    }
};

TEST(Drawer, SlidesOutAndInAtOneMetreASecond) {
    DrawerScene s;
    s.take();
    EXPECT_TRUE(s.drawer->open);
    EXPECT_FALSE(s.drawer->close);
    EXPECT_NEAR(s.out(), 0.01f, 1e-5f);
    // One frame in take() and 28 here make 29 steps of 0.01 m, just short of the 0.3 m stop.
    s.h.run_for(0.28, 0.01f);
    EXPECT_NEAR(s.out(), 0.29f, 1e-4f);
    s.h.run_for(0.05, 0.01f);
    EXPECT_FLOAT_EQ(s.out(), 0.3f);  // and held there
    EXPECT_EQ(s.sounds("drawer"), 1);

    s.take();
    EXPECT_FALSE(s.drawer->open);
    EXPECT_TRUE(s.drawer->close);
    s.h.run_for(0.35, 0.01f);
    EXPECT_FLOAT_EQ(s.out(), 0.0f);
}

TEST(Drawer, ATakeWhileMovingReversesItFromWhereItIs) {
    DrawerScene s;
    s.take();
    // Fifteen frames with the one in take(), hence 0.15 m. The next take moves back within its own
    // frame, to 0.14 m, with no jump to either end.
    s.h.run_for(0.14, 0.01f);
    const float halfway = s.out();
    EXPECT_NEAR(halfway, 0.15f, 1e-4f);
    s.take();
    EXPECT_NEAR(s.out(), halfway - 0.01f, 1e-4f);
    s.h.run_for(0.2, 0.01f);
    EXPECT_FLOAT_EQ(s.out(), 0.0f);
}

TEST(Drawer, ALockedDrawerStaysPutWhileTakeFlipsItsFlags) {
    DrawerScene s(true);
    s.take();
    s.h.run_for(0.5, 0.01f);
    EXPECT_TRUE(s.drawer->open);
    EXPECT_FLOAT_EQ(s.out(), 0.0f);
    s.take();
    EXPECT_FALSE(s.drawer->open);
    EXPECT_TRUE(s.drawer->close);
    s.h.step();
    // Both presses sound the clip although the locked drawer never moved.
    EXPECT_EQ(s.sounds("drawer"), 2);
}

TEST(CabinetDoor, TakeSwingsItAndTheFridgeSoundsLikeAFridge) {
    // A cupboard to the left, a fridge to the right, both facing the player.
    PlayerScene s(
        R"({"name": "Cupboard", "template": "cabinet", "position": [-0.8, 0.8, 1.3], "rotation": [0, 90, 0]},
                     {"name": "Fridge", "template": "fridge", "position": [0.8, 0, 1.5], "rotation": [0, 90, 0]})");
    struct Case {
        const char* door;
        Vec3 look_at;
        const char* clip;
    };
    for (const Case c : {Case{"Cupboard/CabinetDoor", Vec3(-0.8f, 1.2f, 1.0f), "cabinet"},
                         Case{"Fridge/fridge", Vec3(0.8f, 1.2f, 1.1f), "fridgeDoor"}}) {
        s.aim(c.look_at);
        s.h.step();
        ASSERT_EQ(s.ray->hit.object, s.h.find(c.door)) << c.door;
        EXPECT_TRUE(s.shown("Take"));
        s.h.press("take");
        s.h.step(2);
        EXPECT_TRUE(s.h.get<Animator>(c.door)->get_bool("open")) << c.door;
        EXPECT_EQ(s.sounds(c.clip), 1) << c.door;
    }
    // The two doors share one scene and its sound count, so a fridge that also played the cabinet
    // clip would make this 2.
    EXPECT_EQ(s.sounds("cabinet"), 1);
}

// A chest of drawers 0.9 m ahead, fronts towards the player, with a knife laid in one drawer.
std::string dresser_with_knife_in(const char* drawer) {
    const float y = std::string(drawer) == "Drawer3" ? 0.64f : 0.16f;
    return R"({"name": "Dresser", "template": "dresser", "position": [0, 0, 0.9], "rotation": [0, 90, 0]},
              {"name": "Knife", "template": "items/knife", "position": [0, )" +
           std::to_string(y - 0.04f) + R"(, 0.89], "rotation": [0, 90, 0]})";
}

TEST(Drawer, HoldsAnItemThatComesOutWithItAndCanBeTaken) {
    for (const char* drawer : {"Drawer3", "Drawer1"}) {
        SCOPED_TRACE(drawer);
        PlayerScene s(dresser_with_knife_in(drawer));
        Object* knife = s.h.find("Knife");
        Object* front = s.h.find(std::string("Dresser/") + drawer);
        // Gives the knife a second to settle, because its resting place is the baseline for the
        // ride out.
        s.h.run_for(1.0);
        const Vec3 laid = knife->position();
        EXPECT_NEAR(laid.y, front->position().y - 0.05f, 0.03f) << "it lies on the drawer's floor";

        s.aim(front->position() + Vec3(0.0f, 0.0f, -0.22f));
        s.h.step();
        ASSERT_EQ(s.ray->hit.object, front) << "the look ray finds the drawer's front";
        s.h.press("take");
        s.h.run_for(1.0);
        ASSERT_TRUE(front->get_component<Drawer>()->open);
        // 0.3 m is the drawer's full travel, and out means towards smaller z.
        EXPECT_NEAR(knife->position().z, laid.z - 0.3f, 0.02f) << "it rode out with the drawer";
        EXPECT_NEAR(knife->position().y, laid.y, 0.02f);

        s.aim(knife->position());
        s.h.step();
        s.h.press("take");
        s.h.step(2);
        EXPECT_EQ(s.ray->movingObjName, "knife");
    }
}

}  // namespace
}  // namespace ld::test
