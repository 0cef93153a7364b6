/*
 * Checks that bodies at rest fall asleep, that whatever would move them wakes them, and that sleep
 * hides nothing from callbacks or raycasts. A Room loads one small scene and runs it until the
 * crate and the book are asleep; each case builds a fresh one, disturbs it, lets a second pass and
 * looks at the result. The second test adds Notes to the crate and its zone once they are at rest,
 * then compares the recorded callbacks while the crate sleeps, slides and is dropped back in.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Contacts.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// A crate on the floor inside a trap's zone, a book on a shelf.
constexpr const char* kRoom = R"({"objects": [
  {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Zone", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]}]},
  {"name": "Crate", "position": [0, 0.3, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody", "mass": 2}]},
  {"name": "Shelf", "position": [5, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 0.1, 1]}]},
  {"name": "Book", "position": [5, 1.2, 0], "components": [{"type": "BoxCollider", "size": [0.3, 0.1, 0.2]}, {"type": "Rigidbody"}]}
]})";

// Notes the contact and trigger callbacks it gets, stays counted apart.
class Notes : public Component, public CollisionHandler, public TriggerHandler {
public:
    // Entries are the event and the other object's name, such as "hit:Floor", in the order the
    // callbacks arrive; the tests compare the whole list, so order counts.
    std::vector<std::string> log;
    int stays = 0;
    void on_collision_enter(const Collision& c) override { log.push_back("hit:" + c.object->name()); }
    void on_collision_exit(const Collision& c) override { log.push_back("left:" + c.object->name()); }
    void on_trigger_enter(Collider& other) override { log.push_back("enter:" + other.object().name()); }
    void on_trigger_stay(Collider&) override { ++stays; }
    void on_trigger_exit(Collider& other) override { log.push_back("exit:" + other.object().name()); }
};

// Owns the harness the two body pointers reach into, so they are good only as long as the Room
// lives and its crate and book are not destroyed.
struct Room {
    Harness h;
    Rigidbody* crate = nullptr;
    Rigidbody* book = nullptr;
    Room() {
        // A fatal ASSERT returns from the function it stands in and cannot be used in a
        // constructor, so a failed load is only recorded here.
        EXPECT_TRUE(h.load_scene_text(kRoom));
        crate = h.get<Rigidbody>("Crate");
        book = h.get<Rigidbody>("Book");
        h.run_for(4.0);  // everything comes to rest and falls asleep
    }
    // Makes a bare object at a place; the caller adds its collider and body before the next step.
    Object& add(const char* name, Vec3 at) {
        Object& o = h.world().create_object(name);
        o.set_position(at);
        return o;
    }
};

TEST(Sleep, ABodyAtRestSleepsAndWakesForWhatWouldMoveIt) {
    struct Case {
        const char* what;
        std::function<void(Room&)> act;
        // Gets the same Room that act changed, so it can look up objects act added by name.
        std::function<void(Room&)> check;  // after a second
    };
    const Case cases[] = {
        {"a push", [](Room& r) { r.crate->add_force({400, 0, 0}); },
         [](Room& r) { EXPECT_GT(r.crate->object().position().x, 0.3f); }},
        {"a velocity", [](Room& r) { r.crate->set_velocity({2, 0, 0}); },
         [](Room& r) { EXPECT_GT(r.crate->object().position().x, 0.3f); }},
        {"a device that lifts it", [](Room& r) { r.crate->object().set_position({0, 2, 0}); },
         [](Room& r) { EXPECT_NEAR(r.crate->object().position().y, 0.25f, 0.02f) << "it fell back"; }},
        {"a body that falls on it",
         [](Room& r) {
             // The ball's lower side starts at 1.8 m, well above the crate's top at 0.5 m, so the
             // crate is woken by a real blow and not by an overlap at the start.
             Object& ball = r.add("Ball", {0, 2, 0});
             ball.add_component<SphereCollider>().radius = 0.2f;
             ball.add_component<Rigidbody>().mass = 20.0f;
         },
         [](Room& r) {
             // The crate's top at 0.5 plus the ball's radius of 0.2 gives the resting height of
             // 0.7.
             EXPECT_NEAR(r.h.find("Ball")->position().y, 0.5f + 0.2f, 0.03f) << "it landed on the crate";
             EXPECT_FALSE(r.crate->is_sleeping()) << "the blow woke it";
         }},
        {"the capsule stepping against it",
         [](Room& r) {
             // The capsule's side reaches x = -0.64 + 0.4 = -0.24, while the crate's face is at
             // -0.25: they overlap by 1 cm from the beginning.
             Object& player = r.add("Player", {-0.64f, 1.0f, 0});
             auto& cc = player.add_component<CharacterController>();
             cc.height = 1.8f;
             cc.radius = 0.4f;
         },
         [](Room& r) { EXPECT_FALSE(r.crate->is_sleeping()) << "touched by what moves, it stays awake"; }},
        {"its shelf taken away", [](Room& r) { r.h.get<BoxCollider>("Shelf")->set_enabled(false); },
         [](Room& r) { EXPECT_NEAR(r.book->object().position().y, 0.05f, 0.02f) << "the book fell to the floor"; }},
        {"its shelf sliding out from under it",
         [](Room& r) {
             Object& shelf = *r.h.find("Shelf");
             // Thirty steps of 0.05 m move the shelf 1.5 m, one move per fixed step. Its near edge
             // ends at x = 6, past where the book lay, and the book must notice that its support
             // is leaving although nothing pushes it.
             for (int i = 1; i <= 30; ++i) {
                 shelf.set_position({5.0f + 0.05f * static_cast<float>(i), 1, 0});
                 r.h.step(1, Time::kFixedStep);
             }
         },
         [](Room& r) { EXPECT_NEAR(r.book->object().position().y, 0.05f, 0.02f) << "the book fell to the floor"; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new Room for each case, so one disturbance can't leave the bodies awake or displaced
        // for the next.
        Room r;
        ASSERT_TRUE(r.crate->is_sleeping());
        ASSERT_TRUE(r.book->is_sleeping());
        // Compared exactly: a sleeping body has no velocity left over, not just a small one.
        EXPECT_EQ(r.crate->velocity(), Vec3(0.0f));
        k.act(r);
        // A second is enough for the longest fall: the lifted crate drops 1.75 m in about 0.6 s,
        // the book 1.05 m in under half a second.
        r.h.run_for(1.0);
        k.check(r);
    }
}

TEST(Sleep, WhatASleepingBodyTouchesAndOverlapsHoldsAndCastsStillFindIt) {
    Room r;
    // The notes start now: sleeping changed nothing of what the crate touches.
    auto& crate = r.crate->object().add_component<Notes>();
    auto& zone = r.h.find("Zone")->add_component<Notes>();
    r.h.run_for(1.0);
    ASSERT_TRUE(r.crate->is_sleeping());
    EXPECT_TRUE(crate.log.empty());
    // One stay per fixed step: 1 ÷ 0.02 = 50, give or take 2 for where the second begins and ends.
    EXPECT_NEAR(zone.stays, 1.0f / Time::kFixedStep, 2.0f) << "the overlap goes on being reported";
    EXPECT_EQ(zone.stays, crate.stays);
    Physics& physics = r.h.world().service<Physics>();
    // The zone's top at y = 1 lies above the crate's at 0.5, so without ignoring triggers the ray
    // could stop at the zone.
    const RaycastHit down = physics.raycast({0, 2, 0}, -kUp, 5, LayerMask::everything(), QueryTriggers::Ignore);
    ASSERT_TRUE(down);
    EXPECT_EQ(down.object->name(), "Crate");

    // Woken and slid along the floor: it never stopped touching it, nor left the zone.
    r.crate->add_force({150, 0, 0});
    // A force of 150 for one step of 0.02 s gives the 2 kg crate 1.5 m/s at most. That is under
    // 0.75 m in half a second, short of the 1.25 m it would need to leave the zone.
    r.h.run_for(0.5);
    EXPECT_FALSE(r.crate->is_sleeping());
    EXPECT_TRUE(crate.log.empty());
    // Lifted out of the zone and dropped back in.
    r.crate->object().set_position({0, 3, 0});
    r.h.run_for(2.0);
    // Lifting breaks both contacts at once, the floor's being reported before the zone's. On the
    // way down the crate enters the zone at about y = 1.25, well before it reaches the floor.
    EXPECT_EQ(crate.log, (std::vector<std::string>{"left:Floor", "exit:Zone", "enter:Zone", "hit:Floor"}));
    EXPECT_EQ(zone.log, (std::vector<std::string>{"exit:Crate", "enter:Crate"}));
}

}  // namespace
}  // namespace ld::test
