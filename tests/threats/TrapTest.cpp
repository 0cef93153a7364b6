#include <gtest/gtest.h>

#include <functional>

#include "flow/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerRay.h"
#include "threats/Threats.h"
#include "threats/Trap.h"

namespace ld::test {
namespace {

constexpr Vec3 kBeforeTrap{0.0f, 0.95f, -5.0f};
constexpr Vec3 kOnTrap{0.0f, 0.95f, -3.5f};

struct Caught : Threats {
    Trap* trap = nullptr;
    double at = -1.0;
    Caught() {
        trap = h.get<Trap>("CorridorTrap");
        go(kBeforeTrap);
        h.axis("Vertical", 1.0f);
        for (int i = 0; i < 60 && !trap->playerisTrap; ++i) h.step(1, kDt);
        h.axis("Vertical", 0.0f);
        at = when("trap", "caught");
    }
    float fill() { return h.get<Image>("Overlays/TrapCircle")->fill_amount; }
    bool circle() { return active("Overlays/TrapCircle"); }
    bool blood() { return active("Overlays/TrapBlood"); }
    // Out of the trap and straight back in: a new entry.
    void step_in() {
        go(kBeforeTrap);
        go(kOnTrap);
    }
    Vec2 flat() {
        const Vec3 p = h.find("Player")->position();
        return {p.x, p.z};
    }
};

// Walking in springs the trap: the jaws, the blood, the heart; the player stays where the trap
// holds the leg, still able to look round, and looking down is offered the escape.
TEST(Trap, WalkingInCatchesTheLegAndOffersTheEscape) {
    Caught g;
    ASSERT_GT(g.at, 0.0) << "walking north down the corridor steps into the trap";
    EXPECT_TRUE(g.trap->playerisTrap);
    EXPECT_FALSE(g.trap->isActive);
    EXPECT_TRUE(g.capsule->held);
    EXPECT_TRUE(g.blood());
    EXPECT_FALSE(g.circle());

    const Vec2 held = g.flat();
    const float yaw = glm::eulerAngles(g.h.find("Player")->rotation()).y;
    g.h.axis("Vertical", 1.0f);
    g.h.axis("MX", 1.0f);
    g.run(1.0);
    g.h.axis("Vertical", 0.0f);
    g.h.axis("MX", 0.0f);
    EXPECT_LT(glm::distance(g.flat(), held), 0.01f) << "the trap holds the leg";
    EXPECT_EQ(g.heard("bearTrap"), 1);
    EXPECT_EQ(g.heard("hearthBeat"), 1);
    EXPECT_NE(glm::eulerAngles(g.h.find("Player")->rotation()).y, yaw) << "the view still turns";

    g.look_at("CorridorTrap");
    EXPECT_TRUE(g.active("Player/Controls/Buttons/Trap"));
    EXPECT_EQ(g.h.get<Text>("Player/Controls/Hud/Prompt")->text, "Escape");
}

// Two seconds of holding "trap" while looking at the trap open the jaws, the circle filling as
// they part; let go, or looking away, stops them and keeps the progress; holding while looking
// elsewhere does nothing.
TEST(Trap, HoldingTheButtonOverTheTrapWorksTheJawsOpen) {
    struct Case {
        const char* name;
        std::function<void(Caught&)> before;  // before the last stretch of holding
        double last_hold;                     // then held while looking at the trap
    };
    const Case cases[] = {
        {"held throughout", [](Caught&) {}, 2.0},
        {"let go half way",
         [](Caught& g) {
             g.h.hold("trap");
             g.run(1.0);
             g.h.release("trap");
             g.run(1.5);
             EXPECT_NEAR(g.fill(), 0.5f, 0.03f) << "the progress is kept";
             EXPECT_FALSE(g.circle());
             EXPECT_EQ(g.trap->anim->speed, 0.0f) << "the jaws stop where they are";
         },
         1.0},
        {"looked away half way",
         [](Caught& g) {
             g.h.hold("trap");
             g.run(1.0);
             g.look_up();
             g.run(1.5);
             g.h.release("trap");
             EXPECT_NEAR(g.fill(), 0.5f, 0.03f);
             EXPECT_FALSE(g.circle());
             EXPECT_TRUE(g.trap->playerisTrap);
         },
         1.0},
        {"held while looking elsewhere first",
         [](Caught& g) {
             g.look_up();
             g.h.hold("trap");
             g.run(3.0);
             g.h.release("trap");
             EXPECT_EQ(g.fill(), 0.0f);
             EXPECT_FALSE(g.circle());
             EXPECT_EQ(g.count("trap", "progress"), 0);
         },
         2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Caught g;
        ASSERT_GT(g.at, 0.0);
        g.look_at("CorridorTrap");
        c.before(g);
        g.look_at("CorridorTrap");
        g.h.hold("trap");
        const double from = g.now();
        g.run(c.last_hold - 0.1);
        EXPECT_TRUE(g.trap->playerisTrap) << "not yet";
        EXPECT_TRUE(g.circle());
        EXPECT_GT(g.fill(), 0.85f);
        g.run(0.25);
        g.h.release("trap");
        const double freed = g.when("trap", "freed", from);
        ASSERT_GT(freed, 0.0);
        EXPECT_NEAR(freed - from, c.last_hold, 0.1);
        EXPECT_FALSE(g.trap->playerisTrap);
        EXPECT_FALSE(g.capsule->held);
        EXPECT_FALSE(g.circle());
        EXPECT_EQ(g.fill(), 0.0f);
        EXPECT_FALSE(g.blood());
    }
}

// After an escape the trap is disarmed for 2 s, and staying inside it once it re-arms is no new
// entry: only stepping in again catches.
TEST(Trap, OnlyANewEntryAfterTheRestCatches) {
    Caught g;
    ASSERT_GT(g.at, 0.0);
    g.look_at("CorridorTrap");
    g.h.hold("trap");
    g.run(2.2);
    g.h.release("trap");
    const double freed = g.when("trap", "freed");
    ASSERT_GT(freed, 0.0);

    g.step_in();
    g.run(0.5);
    EXPECT_FALSE(g.trap->playerisTrap) << "entered within 2 s of the escape";
    g.until(freed + 3.0);
    EXPECT_TRUE(g.trap->isActive);
    EXPECT_FALSE(g.trap->playerisTrap) << "standing in it as it re-armed";
    EXPECT_EQ(g.count("trap", "caught"), 1);

    g.step_in();
    EXPECT_TRUE(g.trap->playerisTrap);
    EXPECT_EQ(g.count("trap", "caught"), 2);
}

// A death in the trap: the day's reset frees the player and stands the jaws open again, also
// after an escape that was let go half way, and the trap re-arms 2 s later.
TEST(Trap, TheDayRestartFreesACaughtPlayer) {
    Caught g;
    ASSERT_GT(g.at, 0.0);
    g.look_at("CorridorTrap");
    g.h.hold("trap");
    g.run(1.0);
    g.h.release("trap");
    g.run(0.2);
    const double t0 = g.die();
    ASSERT_GT(t0, 0.0);
    g.until(t0 + 2.1);
    EXPECT_FALSE(g.trap->playerisTrap);
    EXPECT_FALSE(g.capsule->held);
    EXPECT_FALSE(g.active("Overlays/TrapCircle"));
    EXPECT_FALSE(g.active("Overlays/TrapBlood"));
    EXPECT_EQ(g.fill(), 0.0f);
    Animator* jaws = g.trap->anim.get();
    EXPECT_EQ(jaws->speed, 1.0f) << "the jaws play again";
    EXPECT_EQ(jaws->current_state_name(), "Armed");
    EXPECT_FALSE(jaws->get_bool("open"));

    const double restarted = g.when("trap", "restarted", t0);
    EXPECT_GT(restarted, 0.0);
    g.until(restarted + 1.0);
    g.go(kOnTrap);
    EXPECT_FALSE(g.trap->playerisTrap) << "within 2 s of the restart";
    g.until(restarted + 2.2);
    EXPECT_TRUE(g.trap->isActive);
    g.step_in();
    EXPECT_TRUE(g.trap->playerisTrap);
}

// Traps left lying on one another spring as one: one catch, one snap, one heart.
TEST(Trap, AStackOfTrapsCatchesOnce) {
    Threats g;
    const Asset<Template> t = g.h.world().assets().load<Template>("threats/bear_trap");
    ASSERT_TRUE(t);
    const Vec3 spot{0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) g.h.world().instantiate(*t, spot, glm::identity<Quat>());
    g.h.step(1, Threats::kDt);
    g.go({0.0f, 0.95f, 1.0f});
    g.run(0.3);
    EXPECT_EQ(g.count("trap", "caught"), 1);
    EXPECT_EQ(g.count("trap", "held elsewhere"), 2);
    EXPECT_EQ(g.heard("bearTrap"), 1);
    EXPECT_EQ(g.heard("hearthBeat"), 1);

    // Any of them looked at works the one that holds the leg.
    g.look_at("BearTrap");
    g.h.hold("trap");
    g.run(2.2);
    EXPECT_EQ(g.count("trap", "freed"), 1);
    EXPECT_FALSE(g.capsule->held);
}

}  // namespace
}  // namespace ld::test
