#include <gtest/gtest.h>

#include "flow/GameManager.h"
#include "platform/physics/CharacterController.h"
#include "player/PlayerRay.h"
#include "threats/GasMask.h"
#include "threats/Hide.h"
#include "threats/Threats.h"
#include "threats/Trap.h"

namespace ld::test {
namespace {

// The hunter is not told of a trap: a player held by one in the gas room is seen through the gas
// from the corridor, chased and taken, and the day's end frees the leg.
TEST(Hunt, APlayerHeldByATrapIsSeenThroughTheGasAndTaken) {
    Threats g(true);
    g.h.get<GasMask>("Player/GasMask")->maskOn = true;  // the gas is not what this is about
    Trap* trap = g.h.get<Trap>("GasRoomTrap");
    g.go({7.6f, 0.95f, 7.6f});
    ASSERT_TRUE(trap->playerisTrap);
    g.place_hunter({0.5f, 0.0f, 5.0f}, 90.0f, MorvekEnum::Idle);
    const double placed = g.now();
    g.run(0.5);
    std::string cause;
    ASSERT_GT(g.hunter_state("Empty", placed, &cause), 0.0) << "seen from the corridor";
    EXPECT_EQ(cause, "player seen");
    g.run(8.0);
    const double taken = g.first("death", placed, [](const TraceEvent& e) { return e.str("cause") == "hunter"; });
    ASSERT_GT(taken, 0.0) << "chased and taken";
    EXPECT_TRUE(trap->playerisTrap) << "still held when taken";
    const double t0 = g.first("restart", taken, [](const TraceEvent& e) { return e.num("step") == 0; });
    ASSERT_GT(t0, 0.0);
    g.until(t0 + 2.1);
    EXPECT_FALSE(trap->playerisTrap);
    EXPECT_FALSE(g.capsule->held);
    EXPECT_GT(g.first("trap", t0, [](const TraceEvent& e) { return e.str("event") == "restarted" && e.flag("freed"); }),
              0.0);
}

// Chasing a player who has slipped into a locker out of its sight, the hunter gives up; walking
// about afterwards it does not notice the hidden player anew.
TEST(Hunt, TheHunterGivesUpOnAPlayerHiddenOutOfItsSight) {
    Threats g(true);
    g.hunter->trap = {};
    g.go({-7.6f, 0.95f, -0.45f});
    g.look_at("LockerA/LockerA");
    g.press("hide");
    g.run(1.0);
    ASSERT_TRUE(g.ray->hide);
    g.place_hunter({0.0f, 0.0f, -7.0f}, 0.0f, MorvekEnum::Follow);
    const double chased = g.now();
    g.run(0.5);
    std::string cause;
    ASSERT_GT(g.hunter_state("Empty", chased, &cause), 0.0);
    EXPECT_EQ(cause, "player hidden");
    g.run(20.0);
    EXPECT_GT(g.hunter_state("Idle", chased, &cause), 0.0) << "back on its rounds";
    EXPECT_EQ(g.count("death"), 0);
    EXPECT_LT(g.first("hunter", chased, [](const TraceEvent& e) { return e.str("cause") == "player seen"; }), 0.0);
    EXPECT_TRUE(g.h.get<Hide>("LockerA/LockerA")->hide);
}

// The hunter lays the house's bear trap: armed, sharing the one circle and blood, catching the
// player, and reset with the others at the day's end.
TEST(Hunt, TheTrapsTheHunterLaysCatchAndAreResetWithTheDay) {
    Threats g(true);
    g.ray->hide = true;  // unseen while it works
    g.place_hunter({0.0f, 0.0f, 1.5f}, 0.0f, MorvekEnum::Empty);
    g.h.step(2, Threats::kDt);
    for (int i = 0; i < 20 && g.hunter->laid_traps().empty(); ++i) g.hunter->SetTrap();
    ASSERT_EQ(g.hunter->laid_traps().size(), 1u);
    Object* laid = g.hunter->laid_traps().front().get();
    g.h.step(1, Threats::kDt);
    Trap* trap = laid->get_component<Trap>();
    ASSERT_TRUE(trap);
    EXPECT_TRUE(trap->isActive);
    EXPECT_EQ(trap->trapCircle.get(), g.h.find("Overlays/TrapCircle"));
    EXPECT_EQ(trap->blood.get(), g.h.find("Overlays/TrapBlood"));

    g.place_hunter({0.0f, 0.0f, 8.0f}, 0.0f, MorvekEnum::Empty);
    g.ray->hide = false;
    g.go(laid->position() + Vec3(0.0f, 0.95f, 0.0f));
    EXPECT_TRUE(trap->playerisTrap);
    EXPECT_TRUE(g.active("Overlays/TrapBlood"));
    const double t0 = g.die();
    g.until(t0 + 2.1);
    EXPECT_FALSE(trap->playerisTrap);
    EXPECT_FALSE(g.capsule->held);
    EXPECT_GT(g.first("trap", t0, [&](const TraceEvent& e) {
        return e.str("trap") == laid->path() && e.str("event") == "restarted";
    }), 0.0);
}

}  // namespace
}  // namespace ld::test
