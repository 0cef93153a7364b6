/*
 * Checks the life of objects and components: when awake, start, update and the destruction
 * callbacks run, what the world's searches return, and how references, transforms, template copies
 * and scene loads behave. Most tests load a small scene into a Harness, step it by whole frames,
 * and read the counters or the shared log that Recorder components fill in. The order matters
 * throughout: activation takes effect at once, start waits for the next frame, and destroyed
 * things stay until the frame ends.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestComponents.h"
#include "platform/core/World.h"
#include "platform/io/SceneManager.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// A refers to B, which comes later in the file, so references can be filled in only after all
// objects exist. The three Recorders stand in scene order as "a", "lamp", "b".
constexpr const char* kTwoRooms = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "label": "a", "peer": "B"}]},
  {"name": "Hall", "children": [
     {"name": "Lamp", "tag": "light", "components": [{"type": "Recorder", "label": "lamp"}]}]},
  {"name": "B", "components": [{"type": "Recorder", "label": "b", "other": "Hall/Lamp"}]}
]})";

TEST(Objects, StartRunsOnceAfterTheWholeSceneExists) {
    std::vector<std::string> log;
    // The log is a static pointer shared by all Recorders, so it has to be cleared before the
    // local vector it points to goes away.
    Recorder::log = &log;
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kTwoRooms));
    // Every awake and enable before the first start; starts before the first frame step.
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable", "lamp:awake", "lamp:enable", "b:awake", "b:enable"}));
    h.step(3);
    auto* a = h.get<Recorder>("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->starts, 1);
    // A starts first yet already sees all three Recorders.
    EXPECT_EQ(a->recorders_seen_at_start, 3);
    // Three frames give three updates, so start and the first update fall in the same frame.
    EXPECT_EQ(a->updates, 3);
    // References written before B existed in the file still point at it.
    EXPECT_EQ(a->peer.get(), h.get<Recorder>("B"));
    // A reference to a nested object is written as a path from the scene's top.
    EXPECT_EQ(h.get<Recorder>("B")->other.get(), h.find("Hall/Lamp"));
    Recorder::log = nullptr;
}

TEST(Objects, AnInactiveParentSilencesItsChildren) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kTwoRooms));
    h.step(1);
    Object* hall = h.find("Hall");
    auto* lamp = h.get<Recorder>("Hall/Lamp");
    // Turning the parent off disables the lamp's component at once, without a step. The lamp's own
    // flag stays on, which is how it comes back with its parent.
    hall->set_active(false);
    EXPECT_FALSE(lamp->object().active_in_scene());
    EXPECT_TRUE(lamp->object().active_self());
    EXPECT_EQ(lamp->disables, 1);
    h.step(5);
    EXPECT_EQ(lamp->updates, 1);
    EXPECT_EQ(h.world().find_with_tag("light"), nullptr);
    EXPECT_EQ(h.world().find_object_of_type<Recorder>()->label, "a");
    // The plain search leaves out the lamp while its parent is inactive; passing true brings it
    // in.
    EXPECT_EQ(h.world().find_objects_of_type<Recorder>().size(), 2u);
    EXPECT_EQ(h.world().find_objects_of_type<Recorder>(true).size(), 3u);
    hall->set_active(true);
    // The second enable comes from the parent's return, the first from loading. Start is not
    // repeated, as the last check shows.
    EXPECT_EQ(lamp->enables, 2);
    h.step(1);
    EXPECT_EQ(lamp->updates, 2);
    EXPECT_EQ(lamp->starts, 1);
}

// The list the world keeps for the frame says what a walk over every object would find, after
// every way a component comes and goes.
TEST(Objects, TheEnabledComponentsOfATypeAreKeptInSceneOrderWithoutAWalk) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kTwoRooms));
    World& w = h.world();
    // Searches the world afresh on each call and drops disabled components; this is the answer the
    // kept list is measured against.
    auto walked = [&] {
        std::vector<std::string> out;
        for (Recorder* r : w.find_objects_of_type<Recorder>())
            if (r->enabled()) out.push_back(r->label);
        return out;
    };
    // The kept list may still hold things waiting to be destroyed until the frame ends, so they
    // are filtered out here to match the search.
    auto kept = [&] {
        std::vector<std::string> out;
        for (Recorder* r : w.enabled_components<Recorder>())
            if (!r->destroy_pending() && !r->object().destroy_pending()) out.push_back(r->label);
        return out;
    };
    auto add = [](Object& o, std::string label) { o.add_component<Recorder>().label = std::move(label); };
    // The changes run one after another on the same world, so each starts from what the earlier
    // ones left behind.
    const std::vector<std::function<void()>> changes = {
        [] {},  // first asked for after the scene exists
        [&] { h.get<Recorder>("B")->set_enabled(false); },
        [&] { h.find("Hall")->set_active(false); },
        [&] { h.get<Recorder>("B")->set_enabled(true); },
        [&] { h.find("Hall")->set_active(true); },
        // Added last, but to the first object: scene order, not the order of enabling.
        [&] { add(*h.find("A"), "a2"); },
        [&] { add(w.create_object("C"), "c"); },
        [&] { w.destroy(*h.find("Hall")); },  // pending until the frame ends, then gone
        [&] { w.destroy(*h.get<Recorder>("A")); },
        [&] { h.step(); },
    };
    // Compares after each change and not just at the end, so a failure names the change that broke
    // the list.
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        EXPECT_EQ(kept(), walked());
    }
    // The original "a" and the lamp are destroyed by now, while "a2" comes first because it sits
    // on the first object, although it was added after "b".
    EXPECT_EQ(kept(), (std::vector<std::string>{"a2", "b", "c"}));
    // Asked without the filter this time: once the frame has ended, the list itself must have let
    // go of them.
    EXPECT_EQ(w.enabled_components<Recorder>().size(), 3u) << "nothing destroyed is left in it";
}

TEST(Objects, AComponentOnAnInactiveObjectStartsWhenItFirstBecomesActive) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Panel", "active": false, "components": [{"type": "Recorder"}]}]})"));
    auto* r = h.get<Recorder>("Panel");
    h.step(2);
    // A component under an inactive object is loaded but not woken, however many frames pass.
    EXPECT_EQ(r->awakes, 0);
    EXPECT_EQ(r->starts, 0);
    r->object().set_active(true);
    // Awake runs inside set_active itself; start waits for the next frame and is followed there by
    // the first update.
    EXPECT_EQ(r->awakes, 1);
    h.step(1);
    EXPECT_EQ(r->starts, 1);
    EXPECT_EQ(r->updates, 1);
    // Switches off the component alone, with its object still active; updates stop and disable is
    // called once.
    r->set_enabled(false);
    h.step(1);
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(r->disables, 1);
}

TEST(Objects, DestroyedReferencesReadAsNoneEverywhere) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
      {"name": "Keeper", "components": [{"type": "Recorder", "other": "Box", "list": ["Box", "Keeper", "Box"]}]},
      {"name": "Box", "components": [{"type": "Recorder"}]}]})"));
    h.step(1);
    auto* keeper = h.get<Recorder>("Keeper");
    Object* box = h.find("Box");
    // A reference held outside the scene must be emptied as well, not only those in component
    // fields.
    Ref<Recorder> box_component(box->get_component<Recorder>());
    keeper->invoke(&Recorder::Ping, 0.5);
    // This call is due after the box is gone, so it tests that pending calls go with their
    // component; the keeper's own call must still run.
    box->get_component<Recorder>()->invoke(&Recorder::Ping, 0.1);
    h.world().destroy(*box);
    // Destruction waits for the end of the frame.
    EXPECT_TRUE(keeper->other);
    h.step(1);
    EXPECT_FALSE(keeper->other);
    EXPECT_FALSE(box_component);
    // A list keeps its length and order when some of its targets die: the first and third entries
    // read as none, the second still points at the keeper.
    EXPECT_FALSE(keeper->list[0]);
    EXPECT_TRUE(keeper->list[1]);
    EXPECT_FALSE(keeper->list[2]);
    EXPECT_EQ(h.world().find("Box"), nullptr);
    h.run_for(1.0);
    EXPECT_EQ(keeper->calls, 1);
    // The destroyed box's pending call was dropped, not run on freed memory.
    EXPECT_EQ(h.world().scheduler().pending_calls(), 0u);
}

TEST(Objects, DestroyAfterADelayAndTheCallbacksOfDestruction) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "Carrot", "components": [{"type": "Recorder"}]}]})"));
    Ref<Recorder> r(h.get<Recorder>("Carrot"));
    std::vector<std::string> log;
    r->label = "carrot";
    // Set only after loading, which is why awake and enable are missing from the expected log.
    Recorder::log = &log;
    h.world().destroy(r->object(), 0.5);
    // 29 frames make 0.483 s, just short of the delay of 0.5 s. Two more make 0.517 s; a single
    // one would land on the limit itself, where rounding could decide.
    h.step(29, 1.0f / 60.0f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->destroys, 0);
    h.step(2, 1.0f / 60.0f);
    EXPECT_FALSE(r);
    EXPECT_EQ(log, (std::vector<std::string>{"carrot:start", "carrot:disable", "carrot:destroy"}));
    Recorder::log = nullptr;
}

TEST(Objects, TransformsReparentAndDirections) {
    Harness h;
    World& w = h.world();
    Object& parent = w.create_object("Parent");
    Object& child = w.create_object("Child", &parent);
    parent.set_position({1, 0, 0});
    parent.set_rotation(euler_degrees(0, 90, 0));
    child.set_local_position({0, 0, 2});
    // Yaw 90 turns forward (+Z) onto +X.
    EXPECT_NEAR(parent.forward().x, 1.0f, 1e-5f);
    EXPECT_NEAR(parent.right().z, -1.0f, 1e-5f);
    // The child's offset of 2 along the parent's forward axis now points along +X, so its world x
    // is 1 + 2 = 3.
    EXPECT_NEAR(child.position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(child.position().z, 0.0f, 1e-5f);
    Object& other = w.create_object("Other");
    other.set_position({0, 5, 0});
    const Vec3 before = child.position();
    // Changing the parent keeps the world position and recomputes the local one, here from (3, 0,
    // 0) to (3, -5, 0).
    child.set_parent(&other);
    EXPECT_NEAR(glm::length(child.position() - before), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(child.local_position() - (before - Vec3(0, 5, 0))), 0.0f, 1e-5f);
    EXPECT_EQ(other.find_child("Child"), &child);
    EXPECT_EQ(child.path(), "Other/Child");
    // ".." climbs to the parent, so this path leads back to the child itself.
    EXPECT_EQ(child.find_child("../Child"), &child);
    const Vec3 e = to_euler_degrees(euler_degrees(10, 20, 30));
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST(Objects, ATemplateCopyPointsIntoItself) {
    Harness h;
    auto t = h.add_template("lamp", R"({"name": "Lamp", "children": [
        {"name": "Bulb", "components": [{"type": "Recorder", "other": "Bulb", "peer": "Switch"}]},
        {"name": "Switch", "components": [{"type": "Recorder", "other": "/Room"}]}]})");
    ASSERT_TRUE(t);
    // The room has to exist before the copies are made, as the switch's "/Room" is looked up in
    // the scene; the leading slash makes the path start at the scene's top and not inside the
    // copy.
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "Room"}]})"));
    Object* a = h.world().instantiate(*t, {0, 0, 0}, Quat{1, 0, 0, 0});
    Object* b = h.world().instantiate(*t, {5, 0, 0}, Quat{1, 0, 0, 0});
    ASSERT_TRUE(a && b);
    auto* bulb_b = b->find_child("Bulb")->get_component<Recorder>();
    EXPECT_EQ(bulb_b->other.get(), b->find_child("Bulb"));
    EXPECT_EQ(bulb_b->peer.get(), b->find_child("Switch")->get_component<Recorder>());
    // The two copies share their names, so a search through the whole scene could wrongly give the
    // second copy's bulb the first one's switch.
    EXPECT_NE(bulb_b->peer.get(), a->find_child("Switch")->get_component<Recorder>());
    EXPECT_EQ(b->find_child("Switch")->get_component<Recorder>()->other.get(), h.find("Room"));
    EXPECT_NEAR(b->find_child("Bulb")->position().x, 5.0f, 1e-6f);
    // A copy made during a frame starts before the next frame's steps.
    h.step(1);
    EXPECT_EQ(bulb_b->starts, 1);
}

TEST(Objects, ASceneLoadKeepsOnlyTheSurvivors) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(kTwoRooms, "one"));
    h.step(1);
    Object* a = h.find("A");
    // Marks the object to survive the next load; "Hall" and "B" are left unmarked and go with the
    // old scene.
    h.world().keep_across_scene_loads(*a);
    Ref<Recorder> kept(a->get_component<Recorder>());
    Ref<Recorder> gone(h.get<Recorder>("B"));
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "C", "components": [{"type": "Recorder"}]}]})", "two"));
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    // The survivor is carried over as it is, not destroyed and built again.
    EXPECT_EQ(kept->destroys, 0);
    EXPECT_EQ(h.world().scenes().active_name(), "two");
    // A's Recorder from the first scene and C's from the second.
    EXPECT_EQ(h.world().find_objects_of_type<Recorder>().size(), 2u);
    EXPECT_EQ(h.events("scene").size(), 2u);
}

// The two ways a scene-wide single instance registers.
class Bank : public Component {
public:
    // Both are static and outlive any one world, so they rely on a Ref reading as none once its
    // component is destroyed.
    static inline Ref<Bank> first_wins;
    static inline Ref<Bank> last_wins;
    void start() override {
        // The test is true for a reference that was never set and equally for one whose component
        // has died, so the next instance to start can take over.
        if (!first_wins) first_wins = this;
        last_wins = this;
    }
};

TEST(Objects, SingleInstancesFirstLiveOneOrLastToStart) {
    Harness h;
    Object& one = h.world().create_object("One");
    Bank& b1 = one.add_component<Bank>();
    // One frame between the two additions fixes the order: b1 has started before b2 exists.
    h.step(1);
    Object& two = h.world().create_object("Two");
    Bank& b2 = two.add_component<Bank>();
    h.step(1);
    EXPECT_EQ(Bank::first_wins.get(), &b1);
    EXPECT_EQ(Bank::last_wins.get(), &b2);
    h.world().destroy(one);
    h.step(1);
    EXPECT_FALSE(Bank::first_wins);  // a destroyed instance counts as none
    Object& three = h.world().create_object("Three");
    Bank& b3 = three.add_component<Bank>();
    h.step(1);
    // The place freed by b1 goes to b3 and not to b2, which is still alive but has already had its
    // one start.
    EXPECT_EQ(Bank::first_wins.get(), &b3);
    EXPECT_EQ(Bank::last_wins.get(), &b3);
}

}  // namespace
}  // namespace ld::test
