/*
 * Checks what the hunter sees and how a sighting grows into a chase and ends. Sight rests on a
 * line cast that is not yet there in the first frame, so the tests step once or more before they
 * trust canSeePlayer. A sighting leads from Idle through the taunt in Empty to Follow; a chase
 * ends in an attack or is given up, both of which also pass through Empty. Cases are laid just
 * inside and just outside each limit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HunterScene.h"
#include "player/PlayerRay.h"

namespace ld::test {
namespace {

// Feet of a player `distance` m (as the hunter measures it, feet to the capsule's centre 0.95 m
// up) from `from`, `degrees` off +Z towards +X.
Vec3 at_distance(Vec3 from, float distance, float degrees) {
    // The height of 0.95 m is one side of a right triangle: a distance of 5 m gives about 4.91 m
    // along the floor. Distances below 0.95 would give no number; the shortest used is 1.6.
    const float flat = std::sqrt(distance * distance - 0.95f * 0.95f);
    const float a = glm::radians(degrees);
    return from + Vec3(std::sin(a), 0.0f, std::cos(a)) * flat;
}

TEST(HunterSight, NothingIsSeenOnTheFirstFrameThenTheConeTheReachAndWallsDecide) {
    struct Case {
        const char* what;
        Vec3 hunter;
        float yaw;
        float distance, degrees;
        bool seen;
    };
    const Vec3 south{kLineX, 0, -6.6f};
    // The pairs enclose the limits: the edge of the cone lies between 50 and 70 degrees, the reach
    // between 10.4 and 10.6 m.
    const Case cases[] = {
        {"straight ahead", south, 0, 5.0f, 0, true},
        {"50 degrees off", south, 0, 3.0f, 50, true},
        {"70 degrees off", south, 0, 2.5f, 70, false},
        {"behind", south, 180, 4.0f, 0, false},
        {"just within reach", south, 0, 10.4f, 0, true},
        {"just out of reach", south, 0, 10.6f, 0, false},
        // In the south room, looking west at the hall wall with the player behind it.
        {"through a wall", {3.0f, 0, -6.0f}, -90, 5.0f, -90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HunterScene s;
        s.place_hunter(c.hunter, c.yaw);
        s.place_player(at_distance(c.hunter, c.distance, c.degrees));
        s.step();
        EXPECT_FALSE(s.hunter->canSeePlayer) << "the first frame has no line cast to go by";
        // In Idle a sighting would start the taunt and the patrol could turn the hunter, and then
        // the angle would no longer be the one in the table.
        s.hunter->myEnums = MorvekEnum::Empty;  // stand and look, nothing else
        s.step(2);
        // Confirms that the hunter measures the distance the case asked for. 5 cm is tight enough
        // to keep 10.4 and 10.6 apart.
        EXPECT_NEAR(s.hunter->playerDist, c.distance, 0.05f);
        EXPECT_EQ(s.hunter->canSeePlayer, c.seen);
    }
}

TEST(HunterSight, ASightingTauntsThenChases) {
    HunterScene s;
    const Vec3 south{kLineX, 0, -6.6f};
    s.place_hunter(south, 0, MorvekEnum::Idle);
    s.place_player(at_distance(south, 7.0f, 0));
    ASSERT_TRUE(s.run_until([&] { return s.hunter->myEnums == MorvekEnum::Empty; }, 0.2));
    const double seen = s.now();
    ASSERT_EQ(s.events("hunterTaunt").size(), 1u);
    // The length is read from the event rather than fixed here, so the test checks that the hunter
    // keeps to what it announced.
    const double hold = s.events("hunterTaunt").front()->num("seconds");
    s.run_until([&] { return s.hunter->myEnums == MorvekEnum::Follow; }, 4.0);
    EXPECT_NEAR(s.now() - seen, hold, 2 * kDt);
    // The whole list is compared, so no other state may slip in between.
    EXPECT_EQ(s.states(), (std::vector<std::string>{"Empty", "Follow"}));
    s.step(2);
    EXPECT_EQ(s.hunter->speed, Morvek::RUN_SPEED);
}

TEST(HunterChase, HiddenNearOrFarAndTheGiveUpDistance) {
    struct Case {
        const char* what;
        bool hidden;
        float distance, degrees;  // from the hunter's feet; 180: behind it
        MorvekEnum state;         // two frames later
        bool attacked;
    };
    const Case cases[] = {
        {"hidden within 2 m behind it is still attacked", true, 1.6f, 180, MorvekEnum::Empty, true},
        {"hidden but in sight is chased", true, 5.0f, 0, MorvekEnum::Follow, false},
        {"unseen but not hidden is chased", false, 5.0f, 180, MorvekEnum::Follow, false},
        {"10.8 m away is still chased", false, 10.8f, 0, MorvekEnum::Follow, false},
        {"beyond 11 m it gives up", false, 11.3f, 0, MorvekEnum::Empty, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HunterScene s;
        // A player behind needs room towards -Z, so the hunter stands at 0. For the others it
        // stands at -6.6, which puts a player 11.3 m ahead at about z 4.7.
        const Vec3 at{kLineX, 0, c.degrees == 180 ? 0.0f : -6.6f};
        s.place_hunter(at, 0);
        s.place_player(at_distance(at, c.distance, c.degrees));
        s.step(2);  // the line cast is made
        // Hiding and chasing are set only now, so the chase's first frame already has a line cast
        // to go by.
        s.ray->hide = c.hidden;
        s.hunter->myEnums = MorvekEnum::Follow;
        s.step(1);
        EXPECT_EQ(s.hunter->myEnums, c.state);
        EXPECT_EQ(!s.events("hunterCapture").empty(), c.attacked);
        // attackPlayer reads the other way round from its name: it is false once the attack has
        // been made.
        EXPECT_EQ(s.hunter->attackPlayer, !c.attacked);
        // Empty follows both an attack and a lost chase; only the lost chase returns to Idle after
        // 2 s, which 1.9 s and 0.2 s more straddle.
        if (c.state == MorvekEnum::Empty && !c.attacked) {
            // Given up: idle again 2 s later.
            s.run_for(1.9);
            EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Empty);
            s.run_for(0.2);
            EXPECT_EQ(s.hunter->myEnums, MorvekEnum::Idle);
        }
    }
}

}  // namespace
}  // namespace ld::test
