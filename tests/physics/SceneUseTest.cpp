// The ways the game's scenes use physics: thrown items from templates, a reset zone, gas volumes
// made triggers at start, floors and cabinets of mesh triangles, and bad scene data.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/World.h"
#include "platform/io/Template.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Contacts.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// Puts whatever tagged "Player" enters it back at a point.
class BackToStart : public Component, public TriggerHandler {
public:
    // World position the entering object is put at; the test sets it before the walk starts.
    Vec3 point{0.0f};
    // Goes up once per reset, so a test can stop walking at the first one and later prove that no
    // second followed.
    int resets = 0;
    void on_trigger_enter(Collider& other) override {
        // The trigger reports whatever collider enters, so the tag check keeps other bodies from
        // being moved or counted.
        if (!other.object().compare_tag("Player")) return;
        other.object().set_position(point);
        ++resets;
    }
};

// Counts the physics steps something tagged "Player" spends inside it; makes its colliders
// triggers at start, as the gas room does.
class GasVolume : public Component, public TriggerHandler {
public:
    // Each volume reports on its own, so an object that leaves two boxes of the same room adds two
    // to exits.
    int stays = 0, exits = 0;
    void start() override {
        // The boxes are solid as loaded and let bodies through only once start has run, so a test
        // has to step one frame before it counts on them as triggers. Colliders on child objects
        // are switched as well.
        for (Collider* c : object().get_components_in_children<Collider>()) c->is_trigger = true;
    }
    // The comparison adds 1 for the player and 0 for anything else.
    void on_trigger_stay(Collider& other) override { stays += other.object().compare_tag("Player"); }
    void on_trigger_exit(Collider& other) override { exits += other.object().compare_tag("Player"); }
};

// Throws the hammer in its frame step as a drop does: up and forward, 900 × frame time each.
class Thrower : public Component {
public:
    Asset<Template> item;
    // Holds the last copy thrown, and reads as none until the first throw; the test checks it
    // before reaching through it.
    Ref<Object> thrown;
    bool go = false;
    void update() override {
        if (!go) return;
        // Clearing the flag first makes this a single throw: the next frame's update returns at
        // once instead of making another hammer.
        go = false;
        thrown = world().instantiate(*item, {0, 1.5f, 0}, Quat(1, 0, 0, 0));
        auto* rb = thrown->get_component<Rigidbody>();
        // The force is scaled by the frame time, so the push depends on how long the throwing
        // frame is. In a frame of 0.001 s it is 900 × 0.001 = 0.9 along each axis. The two calls
        // add up before the physics step uses them.
        rb->add_force(kUp * 900.0f * time().delta());
        rb->add_force(kForward * 900.0f * time().delta());
    }
};

// The box is 1 m thick and centred at -0.5, so its top lies at y = 0 and resting heights in these
// tests are simply half of a body's own height.
constexpr const char* kFloor = R"({"name": "Floor", "static": true, "position": [0, -0.5, 0],
  "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})";

// Splits frame time from physics time to show that a force added in update waits for the next
// fixed step. The three frame lengths are chosen so that the throwing frame holds no physics step
// and the one after it holds exactly one.
TEST(SceneUse, AnItemThrownFromATemplateGetsItsPushAtTheNextStepAndLands) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(std::string(R"({"objects": [)") + kFloor + "]}"));
    auto hammer = h.add_template("test/hammer", R"({"name": "hammer", "layer": "Item", "components": [
        {"type": "BoxCollider", "size": [0.3, 0.05, 0.1]}, {"type": "Rigidbody", "mass": 3}]})");
    auto& thrower = h.world().create_object("Hand").add_component<Thrower>();
    thrower.item = hammer;
    // With a fixed step of 0.02 s this frame runs one step and leaves 0.001 s over. The throwing
    // frame brings that to 0.002 s, too little for a step, and the 0.019 s frame brings it to
    // 0.021 s, enough for one.
    h.step(1, 0.021f);
    thrower.go = true;
    h.step(1, 0.001f);
    ASSERT_TRUE(thrower.thrown);
    auto* rb = thrower.thrown->get_component<Rigidbody>();
    // No fixed step has run since the throw, so the force is still waiting and the velocity is
    // exactly zero.
    EXPECT_EQ(rb->velocity(), Vec3(0.0f));
    h.step(1, 0.019f);
    // 900 × 0.001 s × 0.02 s ÷ 3 kg each way, and one step of gravity.
    EXPECT_NEAR(rb->velocity().z, 900 * 0.001f * 0.02f / 3, 1e-4f);
    // The push gives 0.9 × 0.02 ÷ 3 = 0.006 m/s and gravity takes 0.1962 m/s, so y comes to about
    // -0.190.
    EXPECT_NEAR(rb->velocity().y, 900 * 0.001f * 0.02f / 3 - 9.81f * 0.02f, 1e-4f);
    h.run_for(3.0);
    // Lying flat, the hammer's centre is half of its 0.05 m thickness above the floor.
    EXPECT_NEAR(thrower.thrown->position().y, 0.025f, 0.01f);
    // Lying there, the look ray finds it on its layer.
    const RaycastHit hit = h.world().service<Physics>().raycast(
        thrower.thrown->position() + Vec3(0, 1, 0), -kUp, 1.8f, LayerMask::of(*layers::find("Item")));
    // The ray starts 1 m above the hammer and may go 1.8 m, far enough to reach the floor too; the
    // mask of the Item layer alone keeps the floor from answering.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object.get(), thrower.thrown.get());
}

TEST(SceneUse, AResetZonePutsThePlayerBackAndTheCapsuleWalksOnFromThere) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(std::string(R"({"objects": [)") + kFloor + R"(,
      {"name": "Zone", "position": [4, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 4]}]},
      {"name": "Player", "tag": "Player", "position": [0, 0.98, 0], "components": [
         {"type": "CharacterController", "height": 1.8, "radius": 0.4}]}
    ]})"));
    // Added to the object that carries the trigger box, since that is where the callbacks are
    // delivered.
    auto& zone = h.find("Zone")->add_component<BackToStart>();
    zone.point = {-5, 0.98f, 2};
    Object* player = h.find("Player");
    auto* cc = player->get_component<CharacterController>();
    // The zone's near face is at x = 3.5 and the capsule's radius is 0.4, so they meet at about x
    // = 3.1. At 3 ÷ 60 = 0.05 m a frame that takes some 62 frames; the bound of 150 ends the loop
    // if the trigger fails to fire.
    for (int i = 0; i < 150 && zone.resets == 0; ++i) {
        // The small downward part keeps the capsule pressed to the floor while it walks.
        cc->move(Vec3(3, -1, 0) / 60.0f);
        h.step(1);
    }
    ASSERT_EQ(zone.resets, 1);
    // Put back with its rotation, and walking on from there without being pulled back.
    EXPECT_NEAR(player->position().x, -5.0f, 1e-4f);
    // Thirty moves of 1/60 m along z add 0.5 m to the 2 m it was put back at, hence 2.5 below. A
    // controller that still held its old position would jump back towards the zone on its first
    // move.
    for (int i = 0; i < 30; ++i) {
        cc->move(Vec3(0, -1, 1) / 60.0f);
        h.step(1);
    }
    EXPECT_NEAR(player->position().x, -5.0f, 1e-3f);
    EXPECT_NEAR(player->position().z, 2.5f, 0.02f);
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_EQ(zone.resets, 1);
}

TEST(SceneUse, GasVolumesMadeTriggersAtStartReportThePlayerStayingAndLeaving) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(std::string(R"({"objects": [)") + kFloor + R"(,
      {"name": "GasRoom", "position": [0, 1, 0], "components": [
         {"type": "BoxCollider", "size": [4, 2, 4]}, {"type": "BoxCollider", "center": [4, 0, 0], "size": [4, 2, 4]}]},
      {"name": "Player", "tag": "Player", "position": [0, 0.98, 0], "components": [
         {"type": "CharacterController", "height": 1.8, "radius": 0.4}]}
    ]})"));
    auto& gas = h.find("GasRoom")->add_component<GasVolume>();
    // Lets start run, which turns the two solid boxes into triggers around the player already
    // standing in the first.
    h.step(1);
    Object* player = h.find("Player");
    auto* cc = player->get_component<CharacterController>();
    // Standing in the gas, then walking through the second volume and out.
    h.run_for(0.5);
    // Half a second holds about 25 fixed steps of 0.02 s; 20 leaves room for the first ones.
    EXPECT_GE(gas.stays, 20);
    EXPECT_EQ(gas.exits, 0);
    // The boxes cover x from -2 to 2 and from 2 to 6. Moving 240 × 0.05 = 12 m takes the capsule
    // clear of both, which it could not do if either had stayed solid.
    for (int i = 0; i < 240; ++i) {
        cc->move(Vec3(3, -1, 0) / 60.0f);
        h.step(1);
    }
    EXPECT_GT(player->position().x, 8.0f);
    EXPECT_EQ(gas.exits, 2);  // once from each volume
}

// Two triangles 30 m across, as a modelling tool would leave a floor.
std::shared_ptr<Mesh> big_quad() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-15, 0, -15}, {15, 0, -15}, {15, 0, 15}, {-15, 0, 15}};
    // The winding turns both faces upwards: for 0, 2, 1 the cross product of the first two edges
    // points along +y. The triangles share the diagonal from corner 0 to corner 2, where x equals
    // z.
    m->indices = {0, 2, 1, 0, 3, 2};
    m->compute_bounds();
    return m;
}

TEST(SceneUse, AMeshFloorOfLongTrianglesHoldsBodiesStillAndAMeshOnABodyFallsAsItsHull) {
    Harness h;
    // Meshes are stored under their names before the scene is loaded, so that the colliders'
    // "mesh" fields can find them.
    h.world().assets().put("test/big_quad", big_quad());
    auto cube = std::make_shared<Mesh>();
    cube->positions = {{-.2f, -.2f, -.2f}, {.2f, -.2f, -.2f}, {.2f, .2f, -.2f}, {-.2f, .2f, -.2f},
                       {-.2f, -.2f, .2f},  {.2f, -.2f, .2f},  {.2f, .2f, .2f},  {-.2f, .2f, .2f}};
    cube->indices = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                     3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
    h.world().assets().put("test/cube", cube);
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Floor", "static": true, "components": [{"type": "MeshCollider", "mesh": "test/big_quad"}]},
      {"name": "Crate", "position": [3.3, 0.25, -7.1], "components": [
         {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody", "mass": 5}]},
      {"name": "Vase", "position": [-2, 2, 2], "components": [
         {"type": "MeshCollider", "mesh": "test/cube"}, {"type": "Rigidbody"}]}
    ]})"));
    ASSERT_TRUE(h.issues().empty());
    Object* crate = h.find("Crate");
    h.run_for(5.0);
    // The crate starts exactly at its resting height, half of 0.5 m, so five seconds without
    // sinking, bouncing or drifting sideways is the point here.
    EXPECT_NEAR(crate->position().y, 0.25f, 0.01f);
    EXPECT_NEAR(crate->position().x, 3.3f, 0.01f);
    EXPECT_NEAR(crate->position().z, -7.1f, 0.01f);
    // The vase falls from 2 m and comes to rest on the cube's lower face, 0.2 m below its centre.
    EXPECT_NEAR(h.find("Vase")->position().y, 0.2f, 0.02f);
    // The point x = z = 1 lies right on the diagonal the two triangles share, so the ray must not
    // slip through between them.
    const RaycastHit hit = h.world().service<Physics>().raycast({1, 1, 1}, -kUp, 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object->name(), "Floor");
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
}

TEST(SceneUse, BadShapeDataIsReportedWithTheObjectAndFieldAndTheRestStillCollides) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(std::string(R"({"objects": [)") + kFloor + R"(,
      {"name": "NoMeshShelf", "position": [0, 1, 3], "components": [{"type": "MeshCollider"}]},
      {"name": "FlatBall", "position": [0, 1, 6], "components": [{"type": "SphereCollider", "radius": 0}]}
    ]})"));
    h.step(2);
    // Searches the messages of the logged events for a piece of text, so the wording around it may
    // differ.
    auto said = [&](const std::string& what) {
        for (const TraceEvent* e : h.events("log"))
            if (e->str("message").find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said("NoMeshShelf: MeshCollider.mesh is not set"));
    EXPECT_TRUE(said("FlatBall: SphereCollider.radius must be above 0"));
    Physics& physics = h.world().service<Physics>();
    // The ray runs along z at the height of both objects and would meet the shelf at z = 3 before
    // the ball at z = 6. Hitting the ball shows that a collider without a mesh blocks nothing.
    const RaycastHit through = physics.raycast({0, 1, 0}, kForward, 10);
    ASSERT_TRUE(through);
    EXPECT_EQ(through.object->name(), "FlatBall");  // sized by the fallback radius; the shelf is inert
    EXPECT_TRUE(physics.raycast({0, 1, 0}, -kUp, 5));
}

}  // namespace
}  // namespace ld::test
