#include <gtest/gtest.h>

#include <algorithm>

#include "app/ScriptRunner.h"
#include "flow/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/io/ContentRules.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"
#include "threats/Hide.h"
#include "threats/Threats.h"

namespace ld::test {
namespace {

struct Place {
    const char* path;  // the hiding place, which is also what the player looks at
    Vec3 stand;
    const char* in_sound;
    const char* out_sound;
    double delay;  // from the press to the hidden flag (and back)
    double view;   // from the press to the view switching
};

const Place kLockerA{"LockerA/LockerA", {-7.6f, 0.95f, -0.45f}, "metalCabinetOpen", "metalCabinetOpen", 0.8, 0.5};
const Place kBed{"Bed/BedGuest", {-5.5f, 0.95f, 6.5f}, "bed", "bed", 0.6, 0.6};
const Place kBath{"Bathtub/Bath", {-7.0f, 0.95f, -6.2f}, "waterFoodStep", "waterFoodStep", 0.7, 0.7};
const Place kCar{"Car/CarInsideCollider", {4.8f, 0.95f, -5.9f}, "enterCar", "exitCar", 0.8, 0.8};

struct Hiding : Threats {
    Hide* place = nullptr;
    Camera* own = nullptr;

    void at(const Place& p) {
        place = h.get<Hide>(p.path);
        own = h.get<Camera>("Player/Camera");
        ASSERT_TRUE(place && own);
        go(p.stand);
        if (std::string_view(p.path).rfind("Car/", 0) == 0) {
            look_at("Car/CarDoor");
            press("cardoor");
            run(1.0);
        }
        look_at(p.path);
    }
    Object* hide_camera() { return place->hideCamera.get(); }
    bool inside() {
        return place->hide && ray->hide && hide_camera()->active_self() && !own->enabled() &&
               !motor->enabled() && Camera::drawing(h.world()) == hide_camera()->get_component<Camera>();
    }
    bool outside() {
        return !place->hide && !ray->hide && !hide_camera()->active_self() && own->enabled() &&
               motor->enabled() && place->proccess;
    }
    bool door_open() {
        const Animator* door = place->object().parent()->get_component<Animator>();
        return door && door->get_bool("open");
    }
    void hidden_in(const Place& p) {
        at(p);
        press("hide");
        run(p.delay + 0.1);
        ASSERT_TRUE(inside()) << p.path;
    }
};

// Every kind: a press while looking at it takes the player in after its delay, with its sound;
// a press brings the player out the same way. A locker opens its door, switches the view half a
// second in and shuts the door behind the player at 0.8 s.
TEST(Hide, EachKindTakesThePlayerInAndOut) {
    for (const Place& p : {kLockerA, kBed, kBath, kCar}) {
        SCOPED_TRACE(p.path);
        Hiding g;
        g.at(p);
        const bool locker = p.delay != p.view;
        const double pressed = g.now();
        g.press("hide");
        if (locker) {
            EXPECT_FALSE(g.motor->enabled()) << "a locker takes the walk away at once";
            g.run(0.1);
            EXPECT_TRUE(g.door_open());
        }
        g.until(pressed + p.view - 0.06);
        EXPECT_FALSE(g.hide_camera()->active_self());
        EXPECT_FALSE(g.ray->hide);
        if (locker) {
            g.until(pressed + p.view + 0.06);
            EXPECT_TRUE(g.hide_camera()->active_self()) << "the view switches";
            EXPECT_FALSE(g.ray->hide);
            g.until(pressed + p.delay - 0.06);
            EXPECT_FALSE(g.ray->hide);
        }
        g.until(pressed + p.delay + 0.06);
        EXPECT_TRUE(g.inside());
        EXPECT_FALSE(g.door_open());
        EXPECT_EQ(g.heard(p.in_sound, pressed), 1);
        if (locker) {
            EXPECT_NEAR(g.sound("sfx/metalCabinetClose", pressed) - pressed, 0.8, 0.06);
        }
        EXPECT_EQ(g.count("hide", "hidden"), 1);

        const double left = g.now();
        g.press("hide");
        g.until(left + p.delay - 0.06);
        EXPECT_TRUE(g.place->hide);
        g.until(left + p.delay + 0.06);
        EXPECT_TRUE(g.outside());
        EXPECT_EQ(g.heard(p.out_sound, left), 1);
        EXPECT_EQ(g.count("hide", "left"), 1);
    }
}

// Pressed from 3 m or more nothing happens, even at the looked-at hiding place; pressed again
// while a switch is under way, the press is ignored.
TEST(Hide, PressesFromAfarOrDuringASwitchAreIgnored) {
    for (const float distance : {2.9f, 3.0f, 3.1f}) {
        SCOPED_TRACE(distance);
        Hiding g;
        g.at(kLockerA);
        // A front wide enough to be looked at from there.
        g.h.get<BoxCollider>(kLockerA.path)->size = Vec3(0.66f, 1.92f, 5.2f);
        const Vec3 centre = g.place->object().position();
        g.go({centre.x + distance, 0.95f, centre.z});
        g.look_at(kLockerA.path);
        ASSERT_NEAR(g.place->playerDist, std::hypot(distance, centre.y - 0.95f), 0.02f);
        g.press("hide");
        g.run(1.0);
        EXPECT_EQ(g.place->hide, g.place->playerDist < 3.0f);
    }
    for (const Place& p : {kLockerA, kBed}) {
        SCOPED_TRACE(p.path);
        Hiding g;
        g.at(p);
        const double pressed = g.now();
        g.press("hide");
        g.until(pressed + p.delay * 0.5);
        g.press("hide");
        g.until(pressed + p.delay + 0.1);
        EXPECT_TRUE(g.inside());
        g.run(1.0);
        EXPECT_TRUE(g.inside()) << "the second press did not take the player out";
        EXPECT_EQ(g.count("hide", "out"), 0);
    }
}

// Hidden, the view is frozen; whatever comes in front of it (the hunter, a trap it laid) or if it
// sees nothing at all, the button stays and a tap on it brings the player out of the very hiding
// place the player is in.
TEST(Hide, TheButtonBringsThePlayerOutWhateverTheViewHits) {
    struct Case {
        const char* name;
        Place place;
        Vec3 look;  // a direction from the frozen eyes
        bool block;  // something solid put right in front of them
    };
    const Case cases[] = {
        {"a locker, something in front", kLockerA, {-1, -0.4f, 0}, true},
        {"a locker, nothing in reach", kLockerA, {1, 0, 0}, false},
        {"the bed, nothing in reach", kBed, {1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hiding g;
        g.hidden_in(c.place);
        Object* eyes = g.h.find("Player/Camera");
        Object* thing = nullptr;
        if (c.block) {
            thing = &g.h.world().create_object("Something");
            thing->set_position(eyes->position() + glm::normalize(c.look) * 0.5f);
            thing->add_component<BoxCollider>().size = Vec3(0.4f);
        }
        g.motor->aim_at(eyes->position() + c.look * 5.0f);
        g.h.step(2, Threats::kDt);
        EXPECT_EQ(g.ray->hit.object.get(), thing);
        ASSERT_TRUE(g.active("Player/Controls/Buttons/Hide"));
        const double left = g.now();
        g.h.tap("Player/Controls/Buttons/Hide");
        g.run(c.place.delay + 0.2);
        EXPECT_TRUE(g.outside());
        EXPECT_EQ(g.heard(c.place.out_sound, left), 1);
        EXPECT_EQ(g.heard("bed", left) + g.heard("metalCabinetOpen", left), 1) << "its own sound only";
        EXPECT_FALSE(g.active("Player/Controls/Buttons/Hide"));
    }
}

// One hiding place at a time: hidden in one locker with the view on the next, a press takes the
// player out of the first and not into the second.
TEST(Hide, TheLockerNextDoorWaitsItsTurn) {
    Hiding g;
    g.hidden_in(kLockerA);
    g.look_at("LockerB/LockerB");
    ASSERT_EQ(g.ray->hit.object->name(), "LockerB");
    g.press("hide");
    g.run(1.0);
    EXPECT_TRUE(g.outside());
    EXPECT_FALSE(g.h.get<Hide>("LockerB/LockerB")->hide);
    EXPECT_EQ(g.count("hide", "in"), 1);
}

// Caught while hidden, the player cannot come out; a way out already under way when the capture
// begins is called off, so neither the walk nor the player's own view come back mid-capture.
TEST(Hide, ACaughtPlayerStaysWhereTheCaptureFoundIt) {
    for (const Place& p : {kLockerA, kBed}) {
        SCOPED_TRACE(p.path);
        {
            Hiding g;
            g.hidden_in(p);
            ASSERT_TRUE(call_operation(g.h.world(), "DayCycle", "GameManager.Die"));
            g.run(0.2);
            g.press("hide");
            g.run(1.0);
            EXPECT_EQ(g.count("hide", "out"), 0);
            EXPECT_TRUE(g.place->hide);
        }
        Hiding g;
        g.hidden_in(p);
        g.press("hide");
        g.run(0.1);
        ASSERT_TRUE(call_operation(g.h.world(), "DayCycle", "GameManager.Die"));
        g.run(p.delay + 0.1);
        EXPECT_EQ(g.count("hide", "called off"), 1);
        EXPECT_EQ(g.count("hide", "left"), 0);
        EXPECT_FALSE(g.motor->enabled());
        EXPECT_FALSE(g.own->enabled()) << "the capture's views stay";
        EXPECT_FALSE(g.door_open());
    }
}

// The day's reset empties every hiding place: the new day is seen through the player's own eyes,
// a locker stands shut, and the next press takes the player in again, not out.
TEST(Hide, TheDayRestartLetsThePlayerOut) {
    struct Case {
        const char* name;
        Place place;
        double die_after;  // from the press that takes the player in
    };
    for (const Case& c : {Case{"hidden in a locker", kLockerA, 1.0}, Case{"on the way into a locker", kLockerA, 0.3},
                         Case{"hidden under the bed", kBed, 1.0}}) {
        SCOPED_TRACE(c.name);
        Hiding g;
        g.at(c.place);
        g.press("hide");
        g.run(c.die_after);
        const double t0 = g.die();
        ASSERT_GT(t0, 0.0);
        g.until(t0 + 2.1);
        EXPECT_TRUE(g.outside());
        EXPECT_FALSE(g.door_open());
        EXPECT_EQ(Camera::drawing(g.h.world()), g.own);
        EXPECT_EQ(g.count("hide", "reset"), 1);

        g.go(c.place.stand);
        g.look_at(c.place.path);
        const double pressed = g.now();
        g.press("hide");
        g.run(c.place.delay + 0.1);
        EXPECT_EQ(g.count("hide", "in", pressed), 1);
        EXPECT_TRUE(g.inside());
    }
}

// A hiding place must be one: a camera inside, something tagged "hide" of its name to look at,
// and a name of its own.
TEST(Hide, TheValidatorNamesHidingPlacesThatCannotWork) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
        {"name": "Cam", "components": [{"type": "Camera"}]},
        {"name": "Locker", "tag": "hide", "components": [{"type": "Hide", "playerCamera": "Cam", "hideCamera": "Cam"}]},
        {"name": "Locker", "tag": "hide", "components": [{"type": "Hide", "playerCamera": "Cam", "hideCamera": "Cam"}]},
        {"name": "Wardrobe", "components": [{"type": "Hide", "playerCamera": "Cam"}]}]})",
                                  "places.json"));
    std::vector<LoadIssue> found;
    RuleContext ctx(h.world(), "places.json", found);
    for (const ContentRuleEntry& r : content_rules()) r.rule(ctx);
    std::vector<std::string> seen;
    for (const LoadIssue& i : found) seen.push_back(i.object + " " + i.field);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"Locker name", "Locker name", "Wardrobe Hide", "Wardrobe Hide.hideCamera"}));
}

}  // namespace
}  // namespace ld::test
