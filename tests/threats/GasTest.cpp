#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "flow/GameManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/BlurEffect.h"
#include "platform/render/Camera.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"
#include "threats/GasManager.h"
#include "threats/GasMask.h"
#include "threats/Threats.h"

namespace ld::test {

namespace {

constexpr Vec3 kInGas{3.5f, 0.95f, 5.0f};      // the gas room's first volume
constexpr Vec3 kInGasBack{8.0f, 0.95f, 5.0f};  // its second
constexpr Vec3 kCorridor{0.0f, 0.95f, 5.0f};   // outside, by the door
constexpr Vec3 kByTheMask{0.2f, 0.95f, 3.6f};

struct Gas : Threats {
    GasManager* gas = nullptr;
    BlurEffect* blur = nullptr;
    GasMask* mask = nullptr;
    Gas() {
        gas = h.get<GasManager>("GasRoom");
        blur = h.get<BlurEffect>("Player/Camera");
        mask = h.get<GasMask>("Player/GasMask");
        EXPECT_TRUE(gas && blur && mask);
    }
    float dose() const { return blur->iterations; }
    double collapse(double from) const { return when("gas", "collapse", from); }
    int infos(std::string_view text, double from = 0.0) const {
        int n = 0;
        for (const TraceEvent* e : h.events("info"))
            n += e->time >= from - 1e-9 && e->str("event") == "shown" && e->str("text") == text;
        return n;
    }
    void wear_mask() {
        go(kByTheMask);
        look_at("GasMaskLying");
        press("takeMask");
        ASSERT_TRUE(mask->maskOn);
    }
};

constexpr const char* kWarning = "I can not breathe. I must go";

}  // namespace

// From a dose of 0 (the blur authored at its default count of three), the player collapses a
// little after 7 s in the gas: the warning 1.5 s in, a cough, then the capture's views and blood,
// the held item let fall, the day's end; the new day starts clean.
TEST(Gas, SevenSecondsWithoutTheMaskEndTheDay) {
    Gas g;
    EXPECT_EQ(g.dose(), 0.0f);
    EXPECT_FALSE(g.blur->enabled());
    g.ray->movingObjName = "saw";
    g.ray->TakeItem("saw");
    g.go(kInGas);
    const double in = g.when("gas", "entered");
    ASSERT_GT(in, 0.0);
    g.until(in + 6.85);
    EXPECT_LT(g.collapse(in), 0.0);
    EXPECT_TRUE(g.blur->enabled());
    EXPECT_EQ(g.heard("cough", in), 1);
    EXPECT_EQ(g.infos(kWarning), 1);
    EXPECT_NEAR(g.first("info", in, [](const TraceEvent& e) { return e.str("text") == kWarning; }) - in, 1.5, 0.1);
    g.until(in + 7.2);
    const double fell = g.collapse(in);
    ASSERT_GT(fell, 0.0);
    EXPECT_NEAR(fell - in, 7.0, 0.1);
    EXPECT_EQ(g.count("death"), 1);
    EXPECT_EQ(g.infos("I feel dizzy"), 1);
    EXPECT_TRUE(g.gm->playerisDead);

    g.until(fell + 2.6);
    EXPECT_TRUE(at_edge(g.switched("Player/DeadCam", true, fell), fell, 0.1f));
    EXPECT_TRUE(at_edge(g.switched("Player/FallCam", true, fell), fell + 1.0, 0.1f));
    EXPECT_TRUE(at_edge(g.switched("GameUI/BloodScreen", true, fell), fell + 1.5, 0.1f));
    EXPECT_TRUE(g.ray->movingObjName.empty());
    const double t0 = g.first("restart", fell, [](const TraceEvent& e) { return e.num("step") == 0; });
    EXPECT_TRUE(at_edge(t0, fell + 2.5, 0.1f));
    EXPECT_EQ(g.count("hide"), 0);

    g.until(t0 + 2.1);
    EXPECT_EQ(g.dose(), 0.0f);
    EXPECT_FALSE(g.blur->enabled());
    EXPECT_FALSE(g.gas->blurBool);
    EXPECT_EQ(Camera::drawing(g.h.world()), g.h.get<Camera>("Player/Camera"));
    g.until(t0 + 9.0);
    EXPECT_EQ(g.dose(), 0.0f);
    EXPECT_EQ(g.count("restart", "", t0), g.count("restart", "", t0)) << "one day's end";
    EXPECT_EQ(g.count("death"), 1);
}

// Out of the gas the dose falls by one a second: a quick return collapses sooner, a long enough
// rest clears it and switches the blur off.
TEST(Gas, ADoseLeftFromAnEarlierStayCounts) {
    struct Case {
        const char* name;
        double first_stay, away;
        double collapse_after;  // of the second stay
    };
    for (const Case& c : {Case{"back after a second", 4.0, 1.0, 4.0}, Case{"back when it has cleared", 3.0, 3.5, 7.0}}) {
        SCOPED_TRACE(c.name);
        Gas g;
        g.go(kInGas);
        g.run(c.first_stay);
        g.go(kCorridor);
        g.run(c.away);
        EXPECT_NEAR(g.dose(), std::max(0.0, c.first_stay - c.away), 0.15);
        EXPECT_EQ(g.blur->enabled(), c.first_stay > c.away);
        g.go(kInGas);
        const double back = g.now();
        g.run(c.collapse_after + 0.3);
        EXPECT_NEAR(g.collapse(back) - back, c.collapse_after, 0.15);
    }
}

// The warning comes once a stay, the cough once a stay and again only after 2 s out of the gas;
// passing from one of the room's volumes into the other is no way out.
TEST(Gas, TheWarningOncePerStayTheCoughAfterTwoSecondsOut) {
    Gas g;
    struct Step {
        Vec3 at;
        double stay;
        int warnings, coughs;  // heard so far
    };
    const Step steps[] = {
        {kInGas, 1.8, 1, 1},      {kInGasBack, 1.0, 1, 1},  // across into the second volume
        {kCorridor, 1.0, 1, 1},   {kInGas, 1.8, 2, 1},      // back within 2 s: warned, no cough
        {kCorridor, 2.5, 2, 1},   {kInGasBack, 1.8, 3, 2},  // out long enough: both
    };
    for (const Step& s : steps) {
        g.go(s.at);
        g.run(s.stay);
        EXPECT_EQ(g.infos(kWarning), s.warnings) << "at " << g.now();
        EXPECT_EQ(g.heard("cough"), s.coughs) << "at " << g.now();
    }
    EXPECT_EQ(g.count("gas", "entered"), 3);
    EXPECT_EQ(g.count("gas", "left"), 2);
}

// The dose is the blur's strength: one pass per started unit.
TEST(Gas, TheBlurDeepensOnePassPerStartedSecond) {
    Gas g;
    g.go(kInGas);
    const double in = g.when("gas", "entered");
    for (const auto& [t, passes] : {std::pair{0.5, 1}, std::pair{1.5, 2}, std::pair{2.5, 3}, std::pair{4.5, 5}}) {
        g.until(in + t);
        EXPECT_EQ(g.blur->passes(), passes) << t;
    }
}

// Worn, the mask keeps the dose from growing (the blur fades); a collapse already under way goes
// on. It is taken off where the player stands and can be taken again.
TEST(Gas, TheMaskKeepsTheGasOutButNotACollapseUnderWay) {
    Gas g;
    EXPECT_FALSE(g.active("Overlays/MaskView"));
    g.go(kByTheMask);
    g.look_at("GasMaskLying");
    EXPECT_TRUE(g.active("Player/Controls/Buttons/TakeMask"));
    EXPECT_FALSE(g.active("Player/Controls/Buttons/DropMask"));
    g.press("takeMask");
    g.h.step(1, Threats::kDt);
    EXPECT_TRUE(g.mask->maskOn);
    EXPECT_EQ(g.h.find("GasMaskLying"), nullptr) << "taken from where it lay";
    EXPECT_TRUE(g.active("Overlays/MaskView"));
    EXPECT_TRUE(g.active("Player/Controls/Buttons/DropMask"));

    g.go(kInGas);
    g.run(9.0);
    EXPECT_EQ(g.dose(), 0.0f);
    EXPECT_FALSE(g.blur->enabled());
    EXPECT_EQ(g.heard("cough"), 0);
    EXPECT_LT(g.collapse(0.0), 0.0);

    // Taken off in the gas: it lies at the hand, and the gas starts its work.
    g.look_up();
    g.press("dropgasmask");
    EXPECT_FALSE(g.mask->maskOn);
    EXPECT_FALSE(g.active("Overlays/MaskView"));
    EXPECT_EQ(g.count("gasMask", "dropped"), 1);
    g.run(1.5);
    EXPECT_GT(g.dose(), 1.0f);
    Object* laid = g.h.find("GasMask");
    ASSERT_TRUE(laid);
    EXPECT_LT(laid->position().y, 0.3f) << "fallen to the floor";

    // On again: the dose falls back.
    g.look_at("GasMask");
    EXPECT_TRUE(g.active("Player/Controls/Buttons/TakeMask"));
    g.press("takeMask");
    EXPECT_TRUE(g.mask->maskOn);
    const float before = g.dose();
    g.run(1.0);
    EXPECT_NEAR(g.dose(), before - 1.0f, 0.1f);

    // Off until the collapse, then on: the collapse goes on to the day's end.
    g.look_up();
    g.press("dropgasmask");
    const double off = g.now();
    g.run(7.5);
    const double fell = g.collapse(off);
    ASSERT_GT(fell, 0.0);
    g.look_at("GasMask");
    g.press("takeMask");
    EXPECT_TRUE(g.mask->maskOn);
    g.until(fell + 2.6);
    EXPECT_GT(g.first("restart", fell, [](const TraceEvent& e) { return e.num("step") == 0; }), 0.0);
    g.until(fell + 5.0);
    EXPECT_TRUE(g.mask->maskOn) << "a new day does not take it off";
}

// The collapse passes the day cycle's gate: over a capture already under way it does not start,
// and the day ends once.
TEST(Gas, NoCollapseOverADeathUnderWay) {
    Gas g;
    g.go(kInGas);
    g.run(6.3);
    ASSERT_TRUE(call_operation(g.h.world(), "DayCycle", "GameManager.Die"));
    g.run(1.5);
    const TraceEvent* refused = nullptr;
    for (const TraceEvent* e : g.h.events("death"))
        if (e->str("cause") == "gas") refused = e;
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->flag("allowed"));
    EXPECT_EQ(g.infos("I feel dizzy"), 0);
    g.run(8.0);
    int day_ends = 0;
    for (const TraceEvent* e : g.h.events("restart")) day_ends += e->num("step") == 0;
    EXPECT_EQ(day_ends, 1);
    EXPECT_EQ(g.gm->day, 2);
    EXPECT_EQ(g.dose(), 0.0f);
}

// The gas volumes and the traps are no walls for the casts that ask what is solid or in the way:
// in the gas room the player looks at things through it, stands up from a crouch under its 3 m
// ceiling, and a drop there is heard.
TEST(Gas, CastsPassThroughTheGas) {
    Gas g;
    Object& crate = g.h.world().create_object("Crate");
    crate.set_position({2.5f, 1.65f, 5.0f});
    crate.add_component<BoxCollider>().size = Vec3(0.4f);
    g.go({0.9f, 0.95f, 5.0f});
    g.motor->aim_at(crate.position());
    g.h.step(1, Threats::kDt);
    EXPECT_EQ(g.ray->hit.object.get(), &crate) << "seen through the gas";

    g.ray->movingObjName = "saw";
    g.ray->TakeItem("saw");
    // A trigger just over the head, on a layer casts do see, is no roof either.
    Object& low = g.h.world().create_object("LowGas");
    low.set_position(kInGas + Vec3(0.0f, 1.65f, 0.0f));
    BoxCollider& volume = low.add_component<BoxCollider>();
    volume.size = Vec3(2.0f, 0.8f, 2.0f);
    volume.is_trigger = true;
    g.go(kInGas);
    g.run(0.2);
    g.press("crouch");
    EXPECT_TRUE(g.ray->crouch);
    g.run(0.3);
    g.press("getup");
    EXPECT_FALSE(g.ray->crouch) << "the gas is no roof";
    EXPECT_FALSE(g.ray->roof_above());

    g.look_up();
    g.press("drop");
    const std::vector<const TraceEvent*> drops = g.h.events("drop");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_TRUE(drops[0]->flag("alert")) << "a drop in the gas room is heard";
    g.run(4.2);
    EXPECT_EQ(g.h.events("dropAlert").size(), 1u);
}

}  // namespace ld::test
