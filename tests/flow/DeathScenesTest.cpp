#include <gtest/gtest.h>

#include <cmath>

#include "flow/AudioManager.h"
#include "flow/DeadCamera.h"
#include "flow/GameText.h"
#include "platform/ui/Text.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// A bare scene with the info line and a camera that turns to a target.
struct Scene {
    Harness h;
    GameText* info = nullptr;
    explicit Scene(std::string_view extra = "") {
        EXPECT_TRUE(h.load_scene_text(std::string(R"({"objects": [
          {"name": "Info", "components": [{"type": "GameText", "infoText": "UI/Line"}]},
          {"name": "UI", "components": [{"type": "Canvas"}], "children": [
            {"name": "Line", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "authored"}]}]},
          {"name": "Bank", "components": [{"type": "AudioSource"}, {"type": "AudioManager", "hit": "sfx/hit", "scream": "sfx/scream"}]},
          {"name": "Target", "position": [0, 0, 10]},
          {"name": "Cam", "components": [{"type": "DeadCamera", "target": "Target"}]})") +
                                      std::string(extra) + "]}"));
        EXPECT_TRUE(h.issues().empty());
        h.step(1, 0.01f);
        info = h.get<GameText>("Info");
    }
    Text& line() { return *h.get<Text>("UI/Line"); }
    bool shown() { return h.find("UI/Line")->active_self(); }
    double now() { return h.world().time().time(); }
};

TEST(InfoLine, StartsHiddenAndShowsALineNoSoonerThanTheNextFrame) {
    Scene s;
    EXPECT_EQ(GameText::Instance.get(), s.info);
    EXPECT_FALSE(s.shown());
    EXPECT_EQ(s.line().text, "");
    GameText::Show("I feel dizzy", 2.0f, 0.0f);
    EXPECT_FALSE(s.shown());
    s.h.step(1, 0.01f);
    EXPECT_TRUE(s.shown());
    EXPECT_EQ(s.line().text, "I feel dizzy");
    s.h.run_for(1.98, 0.01f);
    EXPECT_TRUE(s.shown());
    s.h.run_for(0.03, 0.01f);
    EXPECT_FALSE(s.shown());
    EXPECT_EQ(s.line().text, "");
}

// Closes are never cancelled: A's close hides B at 4 s, and B's own close at 5 s hides nothing
// (here: a line C shown at 4.5 s, which then goes early too).
TEST(InfoLine, OverlappingRequestsShareOneLineAndTheFirstCloseHidesIt) {
    Scene s;
    const double t = s.now();
    s.info->Infotext("A", 4.0f, 0.0f);
    s.h.run_for(1.0, 0.01f);
    s.info->Infotext("B", 4.0f, 0.0f);
    s.h.run_for(0.02, 0.01f);
    EXPECT_EQ(s.line().text, "B") << "B replaces A at once";
    s.h.run_for(t + 3.99 - s.now(), 0.01f);
    EXPECT_TRUE(s.shown());
    s.h.run_for(0.03, 0.01f);
    EXPECT_FALSE(s.shown()) << "A's close hides B at 4 s";
    s.info->Infotext("C", 4.0f, 0.5f);  // its delay ends while nothing is shown
    s.h.run_for(t + 4.99 - s.now(), 0.01f);
    EXPECT_EQ(s.line().text, "C");
    s.h.run_for(0.03, 0.01f);
    EXPECT_FALSE(s.shown()) << "B's close at 5 s hides whatever is shown";
}

// At 60 frames a second the camera closes 4/60 of the remaining angle each frame; at 4 or fewer
// it is on the target in one frame; straight above its target it keeps its rotation.
TEST(DeadCamera, TurnsAFractionOfTheWayEachFrameAndSnapsAtLowFrameRates) {
    struct Case {
        float dt;
        float remaining;  // of 90 degrees after one frame
    };
    for (const Case c : {Case{1.0f / 60.0f, 90.0f * (1.0f - 4.0f / 60.0f)}, Case{0.25f, 0.0f}, Case{0.5f, 0.0f}}) {
        Scene s;
        Object& cam = *s.h.find("Cam");
        cam.set_rotation(look_rotation(kRight));  // 90 degrees off
        s.h.step(1, c.dt);
        const float left = angle_between(cam.forward(), kForward);
        EXPECT_NEAR(left, c.remaining, 0.15f) << c.dt;
    }
    Scene s;
    Object& cam = *s.h.find("Cam");
    cam.set_position({0, 5, 10});  // right above the target
    const Quat before = look_rotation(kRight);
    cam.set_rotation(before);
    s.h.step(3, 1.0f / 60.0f);
    EXPECT_LT(std::fabs(std::fabs(glm::dot(cam.rotation(), before)) - 1.0f), 1e-5f);
    EXPECT_FALSE(std::isnan(cam.rotation().w));
}

TEST(Endings, TheBeatingSoundsABlowAScreamAndABlow) {
    Scene s(R"(, {"name": "End", "active": false, "components": [{"type": "GameDeath02"}]})");
    s.h.run_for(0.5, 0.01f);
    s.h.find("End")->set_active(true);
    const double shown = s.now();
    s.h.run_for(5.0, 0.01f);
    std::vector<std::pair<std::string, double>> heard;
    for (const TraceEvent* e : s.h.events("sound")) heard.emplace_back(e->str("clip"), e->time - shown);
    ASSERT_EQ(heard.size(), 3u);
    const std::pair<const char*, double> want[] = {{"sfx/hit", 0.6}, {"sfx/scream", 2.0}, {"sfx/hit", 4.2}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(heard[i].first, want[i].first);
        EXPECT_GE(heard[i].second, want[i].second - 1e-6);
        EXPECT_LE(heard[i].second, want[i].second + 0.02);
    }
}

}  // namespace
}  // namespace ld::test
