/*
 * Checks how game time drives coroutine sequences, delayed calls and fixed steps, and also covers
 * the seeded random generator and button input. The sequence, call and time tests share a fixture
 * that has already run one 0.01 s frame, so their notes begin at frame 1. A sequence runs at once
 * up to its first wait, and the rest runs inside later harness steps. Notes carry the frame
 * number, so comparing one list of strings checks order and timing together.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/core/World.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// Notes the game time of each step of its sequences.
class Steps : public Component {
public:
    std::vector<std::string> log;
    int fixed = 0;
    void fixed_update() override { ++fixed; }
    // Stamps the entry with the current frame, so "begin" noted in frame 1 becomes "begin@1".
    void note(const std::string& s) { log.push_back(s + "@" + std::to_string(world().time().frame())); }
    Task Waits(double seconds) {
        note("begin");
        co_await wait(seconds);
        note("end");
    }
    Task Frames() {
        note("a");
        co_await next_frame();
        note("b");
        co_await next_frame();
        note("c");
    }
    Task Inner() {
        co_await wait(0.1);
        note("inner");
    }
    Task Outer() {
        note("outer");
        co_await Inner();
        note("after");
    }
    // Nested `depth` deep; the innermost waits a frame only when told to.
    Task Deep(int depth, bool wait_at_bottom) {
        // Only the bottom and the level just above it write to the log. Deep(100000, true)
        // therefore leaves two entries, yet "up" can appear only if control came back from the
        // awaited child.
        if (depth == 0) {
            if (wait_at_bottom) co_await next_frame();
            note("bottom");
            co_return;
        }
        co_await Deep(depth - 1, wait_at_bottom);
        if (depth == 1) note("up");
    }
    Task Forever() {
        for (;;) {
            co_await next_frame();
            note("tick");
        }
    }
    Task StopSelf() {
        note("before");
        // Stopping does not cut the coroutine off in mid-statement: it runs on to the next
        // co_await and is not resumed from there.
        stop_all_sequences();
        co_await next_frame();
        note("never");
    }
};

struct HarnessWithSteps {
    Harness h;
    Steps* s;
    HarnessWithSteps() {
        Object& o = h.world().create_object("Steps");
        s = &o.add_component<Steps>();
        // Uses up frame 1 and 0.01 s of game time, which the expected frame numbers and fixed step
        // counts below include.
        h.step(1, 0.01f);  // start
    }
};

TEST(Sequences, AWaitOfZeroResumesOnTheNextFrame) {
    HarnessWithSteps t;
    t.s->start_sequence(t.s->Waits(0));
    // No step has run since the start, so "begin" shows that start_sequence itself runs the body
    // up to its first wait.
    EXPECT_EQ(t.s->log, std::vector<std::string>{"begin@1"});
    t.h.step(1);
    EXPECT_EQ(t.s->log, (std::vector<std::string>{"begin@1", "end@2"}));
}

TEST(Sequences, WaitsEndOnTheFirstFrameThatReachesThem) {
    struct Case {
        double wait;
        float dt;
        int frames_until_end;
    };
    // The frame count is the wait divided by the frame time, rounded up: 0.5 / 0.3 gives 2 and 4.2
    // * 60 gives 252. Thirty exact steps of 0.02f add up to slightly less than 0.6, so that case
    // also demands some tolerance for rounding.
    for (const Case c : {Case{0.5, 0.1f, 5}, Case{0.5, 0.3f, 2}, Case{0.6, 0.02f, 30}, Case{4.2, 1.0f / 60, 252}}) {
        HarnessWithSteps t;
        t.s->start_sequence(t.s->Waits(c.wait));
        // Stops one frame short of the end, so that a wait ending early fails here and one ending
        // late fails after the next step.
        t.h.step(c.frames_until_end - 1, c.dt);
        EXPECT_EQ(t.s->log.size(), 1u) << c.wait << " s at " << c.dt;
        t.h.step(1, c.dt);
        EXPECT_EQ(t.s->log.size(), 2u) << c.wait << " s at " << c.dt;
    }
}

TEST(Sequences, NextFrameAndNestedSequences) {
    HarnessWithSteps t;
    t.s->start_sequence(t.s->Frames());
    t.s->start_sequence(t.s->Outer());
    t.h.step(3, 0.05f);
    // Inner's 0.1 s starts in frame 1 and is reached after two frames of 0.05 s, in frame 3. Outer
    // goes on in that same frame, so "after" shares its number with "inner".
    EXPECT_EQ(t.s->log, (std::vector<std::string>{"a@1", "outer@1", "b@2", "c@3", "inner@3", "after@3"}));
}

TEST(Sequences, NestedTasksThatNeverWaitGoOnInTheSameFrameHoweverDeep) {
    HarnessWithSteps t;
    t.s->start_sequence(t.s->Deep(3, false));
    // No step has run, so all the nested levels finished inside start_sequence.
    EXPECT_EQ(t.s->log, (std::vector<std::string>{"bottom@1", "up@1"}));
    EXPECT_EQ(t.s->running_sequences(), 0u);
    // Deeper than a stack would take if each level called the next.
    t.s->log.clear();
    t.s->start_sequence(t.s->Deep(100000, true));
    EXPECT_TRUE(t.s->log.empty());
    t.h.step(1);
    EXPECT_EQ(t.s->log, (std::vector<std::string>{"bottom@2", "up@2"}));
    EXPECT_EQ(t.s->running_sequences(), 0u);
}

TEST(Sequences, StoppingAndOwnership) {
    HarnessWithSteps t;
    Object& other = t.h.world().create_object("Other");
    Steps& owner = other.add_component<Steps>();
    // Started on another component, a sequence belongs to that one.
    owner.start_sequence(owner.Forever());
    t.s->start_sequence(t.s->Forever());
    t.h.step(2);
    EXPECT_EQ(owner.running_sequences(), 1u);
    owner.stop_all_sequences();
    EXPECT_EQ(owner.running_sequences(), 0u);
    EXPECT_EQ(t.s->running_sequences(), 1u);
    // A sequence that stops its own component's sequences ends at once.
    t.s->log.clear();
    t.s->start_sequence(t.s->StopSelf());
    t.h.step(2);
    // The fixture's own Forever sequence was stopped along with this one; otherwise "tick" entries
    // would follow in frames 4 and 5.
    EXPECT_EQ(t.s->log, std::vector<std::string>{"before@3"});
    EXPECT_EQ(t.s->running_sequences(), 0u);
}

TEST(Sequences, EndWithTheirObject) {
    HarnessWithSteps t;
    Object& door = t.h.world().create_object("Door");
    Steps& s = door.add_component<Steps>();
    s.start_sequence(s.Forever());
    t.h.step(1);
    t.h.world().destroy(door);
    t.h.step(1);
    // The fixture's component has started nothing yet, so a world-wide total of 0 means that the
    // door's sequence is gone.
    EXPECT_EQ(t.h.world().scheduler().running_total(), 0u);
    // Deactivating the object stops them too; switching the component off does not.
    t.s->start_sequence(t.s->Forever());
    t.s->set_enabled(false);
    t.h.step(1);
    EXPECT_EQ(t.s->running_sequences(), 1u);
    t.s->object().set_active(false);
    // Read without a step in between: deactivation has to stop sequences immediately.
    EXPECT_EQ(t.s->running_sequences(), 0u);
}

TEST(ScheduledCalls, RunOnceAfterTheirDelayAndCancelByMethod) {
    HarnessWithSteps t;
    Object& o = t.h.world().create_object("R");
    Recorder& r = o.add_component<Recorder>();
    r.invoke(&Recorder::Ping, 0.5);
    r.invoke(&Recorder::Ping, 0.5);
    r.invoke(&Recorder::Pong, 0.3);
    EXPECT_TRUE(r.is_invoking(&Recorder::Ping));
    // Only the 0.3 s Pong is due by 0.4 s, and it adds 100; both Pings are still pending.
    t.h.step(2, 0.2f);  // 0.4 s
    EXPECT_EQ(r.calls, 100);
    r.cancel_invoke(&Recorder::Ping);
    EXPECT_FALSE(r.is_invoking(&Recorder::Ping));
    // Runs a further second, well past 0.5 s. One cancel must have removed both pending Pings, or
    // the count would rise above 100.
    t.h.step(5, 0.2f);
    EXPECT_EQ(r.calls, 100);
    // By registered name, as animation events and buttons call.
    EXPECT_TRUE(r.invoke("Ping", 0.1));
    EXPECT_FALSE(r.invoke("NoSuchMethod", 0.1));
    t.h.step(1, 0.2f);
    EXPECT_EQ(r.calls, 101);
    // A disabled component still receives its calls.
    r.set_enabled(false);
    r.invoke(&Recorder::Ping, 0.1);
    t.h.step(1, 0.2f);
    EXPECT_EQ(r.calls, 102);
}

TEST(Time, ScaleZeroFreezesCallsWaitsAndFixedSteps) {
    HarnessWithSteps t;
    Object& o = t.h.world().create_object("R");
    Recorder& r = o.add_component<Recorder>();
    t.h.step(1, 0.02f);
    r.invoke(&Recorder::Ping, 0.1);
    t.s->start_sequence(t.s->Waits(0.1));
    const int fixed = t.s->fixed;
    const double clock = t.h.world().time().time();
    t.h.world().time().set_time_scale(0);
    t.h.step(20, 0.02f);
    EXPECT_EQ(r.calls, 0);
    EXPECT_EQ(t.s->log.size(), 1u);
    EXPECT_EQ(t.s->fixed, fixed);
    EXPECT_EQ(t.h.world().time().time(), clock);
    EXPECT_EQ(t.h.world().time().delta(), 0.0f);
    // One update from the frame before the freeze plus twenty during it.
    EXPECT_EQ(r.updates, 21);  // frame steps still run
    t.h.world().time().set_time_scale(1);
    // Five frames of 0.02 s make up the whole 0.1 s delay, so none of the frozen frames may have
    // counted towards it.
    t.h.step(5, 0.02f);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(t.s->log.size(), 2u);
}

TEST(Time, FixedStepsFollowGameTime) {
    HarnessWithSteps t;
    const int base = t.s->fixed;  // 0.01 s so far: none
    EXPECT_EQ(base, 0);
    t.h.step(1, 0.05f);   // 0.06 s: 3 steps
    EXPECT_EQ(t.s->fixed, 3);
    // Each frame is shorter than a fixed step, so the fourth step comes only if leftover time is
    // carried from frame to frame.
    t.h.step(10, 0.002f); // 0.08 s: 4 steps
    EXPECT_EQ(t.s->fixed, 4);
    t.h.world().time().set_time_scale(0.5f);
    t.h.step(4, 0.02f);   // +0.04 s of game time: 2 steps
    EXPECT_EQ(t.s->fixed, 6);
}

TEST(Random, ReproducibleFromItsSeedAndInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float v = a.value();
        EXPECT_EQ(v, b.value());
        differs |= v != c.value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        const int n = a.range(0, 12);
        // The result is dropped on purpose: b must draw as often as a, or their next values would
        // no longer match.
        b.range(0, 12);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 12);
    }
    EXPECT_TRUE(differs);
    // An empty range gives back its lower bound.
    EXPECT_EQ(a.range(3, 3), 3);
    int counts[4] = {};
    // The upper bound is excluded, so range(1, 5) yields 1 to 4 and the index stays within 0 to 3.
    // Four equally likely values over 4000 draws give about 1000 each, and the fixed seed makes
    // the counts repeatable.
    for (int i = 0; i < 4000; ++i) ++counts[a.range(1, 5) - 1];
    for (int k : counts) EXPECT_NEAR(k, 1000, 150);
}

TEST(Input, ButtonsLatchForExactlyOneFrame) {
    Harness h;
    VirtualInput& in = h.world().input().controls();
    h.press("take");  // a tap: down and up before the frame that sees it
    h.step(1);
    EXPECT_TRUE(in.button_down("take"));
    EXPECT_TRUE(in.button("take"));
    h.step(1);
    EXPECT_FALSE(in.button_down("take"));
    EXPECT_FALSE(in.button("take"));
    // Press and release both came before the same step, yet the release is reported one frame
    // after the press, so game code never sees the two at once.
    EXPECT_TRUE(in.button_up("take"));
    h.step(1);
    EXPECT_FALSE(in.button_up("take"));
    h.hold("trap");
    // After three frames the button still reads as held, but its down edge has passed.
    h.step(3);
    EXPECT_TRUE(in.button("trap"));
    EXPECT_FALSE(in.button_down("trap"));
    h.release("trap");
    h.step(1);
    EXPECT_TRUE(in.button_up("trap"));
    // "Jump" belongs to the second input layer.
    h.press("Jump");
    h.step(1);
    EXPECT_TRUE(h.world().input().cross_platform().button_down("Jump"));
    EXPECT_FALSE(in.button_down("Jump"));
    h.key("LeftShift", true);
    h.axis("Horizontal", 0.5f);
    h.step(1);
    EXPECT_TRUE(h.world().input().keys().button("LeftShift"));
    EXPECT_EQ(in.axis("Horizontal"), 0.5f);
}

}  // namespace
}  // namespace ld::test
