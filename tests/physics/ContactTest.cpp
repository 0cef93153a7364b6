/*
 * Checks which trigger and contact callbacks components get when shapes meet, stay together and
 * part. Listeners are put on the objects of a small scene, the harness advances it, and the order
 * of the callbacks is read back from each listener's log as short strings. A listener has to be
 * attached before the steps whose events it should hear. Runs of equal stay callbacks take one log
 * entry and are counted apart, so the expected logs do not depend on how many physics steps an
 * overlap lasts.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

// Notes every contact and trigger callback it gets, with the other side's name.
class Listener : public Component, public CollisionHandler, public TriggerHandler {
public:
    std::vector<std::string> log;
    // Copies, so that values such as the relative velocity can still be read after the callback,
    // even when the other object has been destroyed.
    std::vector<Collision> collisions;
    // Makes the first contact destroy the other object and switch off this side's collider, both
    // from inside the callback.
    bool destroy_other = false;

    void on_collision_enter(const Collision& c) override {
        log.push_back("hit:" + c.object->name());
        collisions.push_back(c);
        // Comes last because the name and the copy above are taken from the object that is
        // destroyed here.
        if (destroy_other) {
            world().destroy(*c.object);
            c.this_collider->set_enabled(false);
        }
    }
    void on_collision_exit(const Collision& c) override { log.push_back("left:" + c.object->name()); }
    void on_trigger_enter(Collider& other) override { log.push_back("enter:" + other.object().name()); }
    // Only a repeat of the last entry is dropped. Inside two triggers at once the entries can
    // alternate, as in stay:A, stay:B, stay:A, so tests with several overlaps filter the stays out
    // instead.
    void on_trigger_stay(Collider& other) override {
        if (log.empty() || log.back() != "stay:" + other.object().name())
            log.push_back("stay:" + other.object().name());
        ++stays;
    }
    void on_trigger_exit(Collider& other) override { log.push_back("exit:" + other.object().name()); }
    // Counts the stay callbacks the log leaves out as well, added up over all triggers.
    int stays = 0;
};

// Walks its capsule along +X at a steady speed in each fixed step.
class Stroller : public Component {
public:
    float speed = 2.0f;
    // Needs a CharacterController on the same object. The downward 1 m/s closes the gap the
    // capsule starts with: its centre is at 0.98 and its half height is 0.9, which leaves 0.08 m
    // above the floor.
    void fixed_update() override {
        get_component<CharacterController>()->move(Vec3(speed, -1.0f, 0) * time().delta());
    }
};

TEST(Triggers, ACapsuleWalkingThroughATrapEntersStaysEachStepAndLeavesOnce) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Trap", "position": [3, 0.25, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 0.5, 1]}]},
      {"name": "Player", "tag": "Player", "position": [0, 0.98, 0], "components": [
         {"type": "CharacterController", "height": 1.8, "radius": 0.4}]}
    ]})"));
    auto& trap = h.find("Trap")->add_component<Listener>();
    auto& player = h.find("Player")->add_component<Listener>();
    h.find("Player")->add_component<Stroller>();
    // The capsule overlaps the trap while its centre is between x = 2.1 and 3.9: 0.9 s at 2 m/s.
    h.run_for(1.0);
    // After 1 s the centre is at x = 2.0, just short of 2.1; after 1.5 s it is at 3.0, in the
    // middle of the trap; after 3 s it is at 6.0, well past it.
    EXPECT_TRUE(trap.log.empty());
    h.run_for(0.5);
    EXPECT_EQ(trap.log, (std::vector<std::string>{"enter:Player", "stay:Player"}));
    h.run_for(1.5);
    EXPECT_EQ(trap.log, (std::vector<std::string>{"enter:Player", "stay:Player", "exit:Player"}));
    EXPECT_EQ(player.log, (std::vector<std::string>{"enter:Trap", "stay:Trap", "exit:Trap"}));
    // Entering and leaving fall somewhere within a physics step, hence the margin of two steps.
    EXPECT_NEAR(trap.stays, 0.9f / Time::kFixedStep, 2.0f);
    EXPECT_EQ(trap.stays, player.stays);
}

// Triggers that stand still are tested only against what moves; a capsule that stands still
// still sees them appear, move onto it, move away and go.
TEST(Triggers, AStillCapsuleSeesATriggerAppearMoveOntoItLeaveAndGo) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Player", "position": [0, 0.98, 0], "components": [{"type": "CharacterController", "height": 1.8, "radius": 0.4}]},
      {"name": "Far", "position": [5, 0.25, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 0.5, 1]}]}
    ]})"));
    auto& player = h.find("Player")->add_component<Listener>();
    h.run_for(0.5);
    Object& trap = h.world().create_object("Trap");
    trap.set_position({0, 0.25, 0});
    // The flag and the size are set before the next step runs, so no step meets this box as a
    // solid one.
    auto& box = trap.add_component<BoxCollider>();
    box.is_trigger = true;
    box.size = {1, 0.5, 1};
    h.run_for(0.2);
    EXPECT_EQ(player.log, (std::vector<std::string>{"enter:Trap", "stay:Trap"}));
    // The trap's near side is now at x = 2.5 and the capsule reaches only to 0.4, so this is an
    // exit by the trigger's own movement.
    trap.set_position({3, 0.25, 0});
    h.run_for(0.2);
    // Moved in only after the steps that report the exit from the trap, which fixes the order of
    // the two in the log.
    h.find("Far")->set_position({0, 0.25, 0});
    h.run_for(0.2);
    box.set_enabled(false);  // gone: it reports nothing more
    h.find("Far")->get_component<BoxCollider>()->set_enabled(false);
    // Far was switched off while the capsule stood in it. The log below ends with its stay:
    // switching a trigger off sends no exit, and the count stands still from here.
    const int stays = player.stays;
    h.run_for(0.2);
    EXPECT_EQ(player.log, (std::vector<std::string>{"enter:Trap", "stay:Trap", "exit:Trap", "enter:Far", "stay:Far"}));
    EXPECT_EQ(player.stays, stays);
    // Brought back where the capsule stands, it is entered again.
    trap.set_position({0, 0.25, 0});
    // Switched on after it was moved, so the first step that sees it again already has it on the
    // capsule.
    box.set_enabled(true);
    h.run_for(0.1);
    EXPECT_EQ(player.log.back(), "stay:Trap");
    EXPECT_EQ(player.log[player.log.size() - 2], "enter:Trap");
}

// Switching either side off ends the overlap silently, without an exit. A component that pairs
// enter with exit has to allow for two enters in a row, as the log after re-enabling shows.
TEST(Triggers, ADisabledCapsuleOrAnInactiveTriggerReportsNothingAndReenablingEntersAgain) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Gas", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}]},
      {"name": "Player", "tag": "Player", "position": [0, 0.98, 0], "components": [
         {"type": "CharacterController", "height": 1.8, "radius": 0.4}]}
    ]})"));
    Object* gas = h.find("Gas");
    auto& listener = gas->add_component<Listener>();
    h.step(3);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"enter:Player", "stay:Player"}));
    // Caught in a trap: the capsule is switched off and is no longer in anything.
    auto* cc = h.get<CharacterController>("Player");
    cc->set_enabled(false);
    // Read before the next step, so even a single further stay would show.
    const int stays = listener.stays;
    h.step(5);
    EXPECT_EQ(listener.stays, stays);
    EXPECT_EQ(listener.log.size(), 2u);
    cc->set_enabled(true);
    h.step(2);
    EXPECT_EQ(listener.log,
              (std::vector<std::string>{"enter:Player", "stay:Player", "enter:Player", "stay:Player"}));
    // This switches off the object that carries the listener too; the four entries from before are
    // all that remain.
    gas->set_active(false);
    h.step(5);
    EXPECT_EQ(listener.log.size(), 4u);
}

TEST(Triggers, ABodyFallingThroughATriggerEntersAndLeavesIt) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Physics", "components": [{"type": "PhysicsSettings", "gravity": [0, -4, 0], "traceContacts": true}]},
      {"name": "Pane", "position": [0, 5, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 0.5, 2]}]},
      {"name": "Ball", "position": [0, 8, 0], "components": [{"type": "SphereCollider", "radius": 0.2}, {"type": "Rigidbody"}]}
    ]})"));
    auto& pane = h.find("Pane")->add_component<Listener>();
    auto& ball = h.find("Ball")->add_component<Listener>();
    // At 4 m/s² the ball, 0.2 m in radius, touches the pane's top after falling 2.55 m, at about
    // 1.13 s, and clears its underside after 3.45 m, at about 1.31 s. At 1.5 s it has fallen 4.5 m
    // and is near y = 3.5.
    h.run_for(1.5);
    EXPECT_EQ(pane.log, (std::vector<std::string>{"enter:Ball", "stay:Ball", "exit:Ball"}));
    EXPECT_EQ(ball.log, (std::vector<std::string>{"enter:Pane", "stay:Pane", "exit:Pane"}));
    EXPECT_LT(h.find("Ball")->position().y, 4.5f);  // through and below it: triggers stop nothing
    // Under the scene's weaker gravity, and traced as the scene asks.
    EXPECT_NEAR(h.get<Rigidbody>("Ball")->velocity().y, -4.0f * 1.5f, 0.1f);
    const auto traced = h.events("trigger");
    // One event for each change of the pair, although both sides were called, and none for the
    // stays.
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0]->str("phase"), "enter");
    EXPECT_EQ(traced[1]->str("phase"), "exit");
}

// The hunter stands as one kinematic capsule; the player's bat has a hit box that the swing
// switches on and moves.
constexpr const char* kSwing = R"({"objects": [
  {"name": "Hunter", "tag": "Morvek", "position": [0, 1, 0], "components": [
     {"type": "CapsuleCollider", "radius": 0.4, "height": 2}, {"type": "Rigidbody", "isKinematic": true}]},
  {"name": "Player", "tag": "Player", "position": [-2, 1, 0], "children": [
     {"name": "Hand", "position": [0, 0.3, 0.5], "children": [
        {"name": "Bat", "tag": "bat", "position": [0.3, 0, 0], "components": [
           {"type": "BoxCollider", "size": [0.6, 0.08, 0.08], "enabled": false}]}]}]}
]})";

// Put somewhere else in one go (a teleport, the day's return to the spawn point), the capsule
// leaves the triggers it stood in at once, also those that move with a body and also when it is
// taken straight out along the way it was pushed in.
TEST(Triggers, ACapsulePutElsewhereLeavesEveryTriggerAtOnce) {
    struct Case {
        const char* name;
        Vec3 to;
    };
    // The capsule starts inside both triggers: Near reaches from x = 0.35 to 3.65 and from z =
    // -4.4 to 4.4, and Trap is a small box at its feet. The first case ends beyond the wall, the
    // second leaves along z, and the third is far from both on either axis.
    for (const Case& c : {Case{"sideways", {-8, 0.95f, 0}}, Case{"back", {2, 0.95f, -12}}, Case{"far off", {30, 0.95f, 30}}}) {
        SCOPED_TRACE(c.name);
        Harness h;
        ASSERT_TRUE(h.load_scene_text(R"({"objects": [
          {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
          {"name": "Wall", "static": true, "position": [-1.5, 1.5, 0], "components": [{"type": "BoxCollider", "size": [0.2, 3, 3]}]},
          {"name": "Gas", "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}], "children": [
            {"name": "Near", "position": [2, 1.5, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3.3, 3, 8.8]}]}]},
          {"name": "Trap", "position": [2.5, 0.15, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.3, 0.5]}]},
          {"name": "Player", "tag": "Player", "position": [2.5, 0.95, 0], "components": [
             {"type": "CharacterController", "height": 1.8, "radius": 0.3}]}
        ]})"));
        auto& player = h.find("Player")->add_component<Listener>();
        // Leaves out the stays, which two overlapping triggers would interleave, and sorts the
        // rest, because the order in which two triggers report within one step is not under test.
        auto ins_and_outs = [&] {
            std::vector<std::string> out;
            for (const std::string& e : player.log)
                if (e.rfind("stay:", 0) != 0) out.push_back(e);
            std::sort(out.begin(), out.end());
            return out;
        };
        h.run_for(1.0);
        // Sorting hides when things happened, so this check before the move is what shows that the
        // exits came after it. It also makes sure there are two triggers to leave.
        ASSERT_EQ(ins_and_outs(), (std::vector<std::string>{"enter:Near", "enter:Trap"}));
        h.find("Player")->set_position(c.to);
        // Frames as long as a physics step, so the exits have to come within about two steps of
        // the move.
        h.step(2, Time::kFixedStep);
        EXPECT_EQ(ins_and_outs(), (std::vector<std::string>{"enter:Near", "enter:Trap", "exit:Near", "exit:Trap"}));
    }
}

// The log names the child that carries each collider, not Bell, which carries the body. Right
// hangs 0.5 m higher than Left, so the order is fixed: Left touches after a fall of 1.55 m, Right
// after 2.05 m, Left is out after 2.45 m and Right after 2.95 m. That is why this log is compared
// unsorted.
TEST(Triggers, ABodyOfSeveralShapesEntersATriggerWithEachShape) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Pane", "position": [0, 5, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 0.5, 2]}]},
      {"name": "Bell", "position": [0, 7, 0], "components": [{"type": "Rigidbody"}], "children": [
        {"name": "Left", "position": [-1, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.2}]},
        {"name": "Right", "position": [1, 0.5, 0], "components": [{"type": "SphereCollider", "radius": 0.2}]}]}
    ]})"));
    auto& pane = h.find("Pane")->add_component<Listener>();
    h.run_for(2.0);
    std::vector<std::string> ends;
    for (const std::string& l : pane.log)
        if (l.rfind("stay:", 0) != 0) ends.push_back(l);
    EXPECT_EQ(ends, (std::vector<std::string>{"enter:Left", "enter:Right", "exit:Left", "exit:Right"}));
}

// Neither side is a dynamic body: the hunter is kinematic and the bat is a bare collider moved
// through its parent. The contact has to be reported all the same.
TEST(Contacts, ASwungHitBoxTouchesTheKinematicHunterOnlyWhileItIsOn) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kSwing));
    auto& hunter = h.find("Hunter")->add_component<Listener>();
    Object* hand = h.find("Player/Hand");
    auto* bat = h.get<BoxCollider>("Player/Hand/Bat");
    h.step(2);
    // Swung through the hunter while switched off: nothing.
    hand->set_position({-0.5f, 1.3f, 0});
    // The bat's centre is 0.3 m ahead of the hand, so its box spans x = -0.5 to 0.1, deep inside
    // the capsule of radius 0.4.
    h.step(3);
    EXPECT_TRUE(hunter.log.empty());
    hand->set_position({-2, 1.3f, 0});
    h.step(3);
    // Switched on, then swung into the hunter.
    bat->set_enabled(true);
    // Switched on a metre clear of the hunter, so that the hit below comes from the swing and not
    // from the box appearing.
    h.step(2);
    EXPECT_TRUE(hunter.log.empty());
    // The tip starts at x = -1.4 and the capsule's surface is at -0.4, so about seven moves of
    // 0.15 m bring them together; ten is the limit. Stopping at the first hit keeps the bat near
    // the surface, which the contact points below rely on.
    for (int i = 0; i < 10 && hunter.log.empty(); ++i) {
        hand->translate({0.15f, 0, 0});
        h.step(1);
    }
    // Has to stop the test on failure, because the first collision is read next.
    ASSERT_EQ(hunter.log, (std::vector<std::string>{"hit:Bat"}));
    const Collision& c = hunter.collisions.front();
    EXPECT_EQ(c.object->tag(), "bat");
    EXPECT_EQ(c.collider, bat);
    // No Rigidbody sits on the bat or its parents, so there is no body to name.
    EXPECT_EQ(c.body, nullptr);
    EXPECT_EQ(c.this_collider, h.find("Hunter")->get_component<Collider>());
    // Without points the loop below would pass without checking anything.
    ASSERT_FALSE(c.contacts.empty());
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(std::abs(p.point.x), 0.4f, 0.1f);  // on the hunter's surface
        EXPECT_NEAR(p.point.y, 1.3f, 0.1f);
        EXPECT_GT(p.normal.x, 0.5f);  // from the bat towards the hunter
    }
    // Held in place: no second contact; back out and in again: a new one.
    h.step(5);
    EXPECT_EQ(hunter.log.size(), 1u);
    hand->set_position({-2, 1.3f, 0});
    h.step(2);
    EXPECT_EQ(hunter.log, (std::vector<std::string>{"hit:Bat", "left:Bat"}));
    // Switched off before it goes back in, so the second pass adds neither a hit nor an exit and
    // the log keeps its two entries.
    bat->set_enabled(false);
    hand->set_position({-0.5f, 1.3f, 0});
    h.step(3);
    EXPECT_EQ(hunter.log.size(), 2u);
}

// The hunter's callback removes the carrot and disables its own collider while the contact is
// still being reported. The steps that follow have to cope with both sides of that contact being
// gone.
TEST(Contacts, ABodyLandingOnTheFloorTouchesItOnceAndDestroyingInTheCallbackIsSafe) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Hunter", "tag": "Morvek", "position": [3, 1.05, 0], "components": [
         {"type": "CapsuleCollider", "radius": 0.4, "height": 2}, {"type": "Rigidbody", "isKinematic": true}]}
    ]})"));
    Physics& physics = h.world().service<Physics>();
    physics.set_trace_contacts(true);
    auto& hunter = h.find("Hunter")->add_component<Listener>();
    hunter.destroy_other = true;
    // A carrot lands on the floor, rolls on and flies into the hunter, who destroys it.
    Object& carrot = h.world().create_object("Carrot");
    carrot.set_tag("bullet");
    carrot.set_position({0, 0.5f, 0});
    carrot.add_component<SphereCollider>().radius = 0.05f;
    auto& rb = carrot.add_component<Rigidbody>();
    rb.collision_detection = CollisionDetection::Continuous;
    // This reference, like rb, is good only until the hunter destroys the carrot, so its log is
    // checked before the shot.
    auto& carrot_listener = carrot.add_component<Listener>();
    h.run_for(1.0);
    // Landing and then resting for the remainder of the second gives a single hit, with no exit
    // and no second enter.
    EXPECT_EQ(carrot_listener.log, (std::vector<std::string>{"hit:Floor"}));
    // The hunter's surface is at x = 2.6, so at 8 m/s the carrot needs about a third of a second;
    // the upward 1 m/s lifts it off the floor.
    rb.set_velocity({8, 1, 0});
    h.run_for(1.0);
    EXPECT_EQ(hunter.log, (std::vector<std::string>{"hit:Carrot"}));
    EXPECT_EQ(h.find("Carrot"), nullptr);
    EXPECT_FALSE(h.get<Collider>("Hunter")->enabled());
    ASSERT_EQ(hunter.collisions.size(), 1u);
    // Positive x is the carrot's motion as seen from the hunter. The bound is half the launch
    // speed, which leaves room for what is lost on the way.
    EXPECT_GT(hunter.collisions.front().relative_velocity.x, 4.0f);  // the carrot came at it
    // Runs on after the destruction, so that anything still held for the vanished pair would come
    // up here.
    h.run_for(0.5);
    const auto contacts = h.events("contact");
    // At least the landing and the hit on the hunter; further contacts are allowed, so only the
    // first one's phase is checked.
    ASSERT_GE(contacts.size(), 2u);
    EXPECT_EQ(contacts.front()->str("phase"), "enter");
    physics.set_trace_contacts(false);
}

}  // namespace
}  // namespace ld::test
