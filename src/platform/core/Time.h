#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ld {

class Trace;

// Game time: frame time and the game clock follow the time scale; the real clock does not.
// The scale is the game's (the pause panel sets 0 and 1); the engine may also hold game time on
// its own (a full-screen advert), which stops it whatever the scale says until every hold is let
// go. While game time stands still the world also holds the game's input (see Input).
// Inside the fixed step (component fixed steps, the physics step and its callbacks) delta() is the
// fixed step and time() the fixed clock, so per-step code reads the same wherever it runs.
class Time {
public:
    static constexpr float kFixedStep = 0.02f;

    // No fixed step runs at a time scale of 0, so inside one the step is always whole.
    float delta() const noexcept { return in_fixed_ ? kFixedStep : delta_; }
    float fixed_delta() const noexcept { return kFixedStep; }
    float unscaled_delta() const noexcept { return unscaled_delta_; }
    double time() const noexcept { return in_fixed_ ? fixed_time_ : time_; }
    double fixed_time() const noexcept { return fixed_time_; }
    double real_time() const noexcept { return real_time_; }
    // The game's time scale, as last set.
    float time_scale() const noexcept { return scale_; }
    void set_time_scale(float s);
    // Game time stands still: a scale of 0, or a hold.
    bool stopped() const noexcept { return effective_scale() <= 0.0f; }
    float effective_scale() const noexcept { return holds_.empty() ? scale_ : 0.0f; }
    // Engine holds by name; holding twice under one name is one hold.
    void hold(std::string_view who);
    void let_go(std::string_view who);
    bool held() const noexcept { return !holds_.empty(); }
    uint64_t frame() const noexcept { return frame_; }
    bool in_fixed_step() const noexcept { return in_fixed_; }

    // A frame's time is clamped to this, so a hitch does not become a burst of physics steps.
    float max_delta() const noexcept { return max_delta_; }
    void set_max_delta(float s) noexcept { max_delta_ = s; }

    // Engine side.
    void begin_frame(double real_dt);
    // True while another fixed step is due; advances the fixed clock.
    bool next_fixed_step();
    void set_in_fixed(bool v) noexcept { in_fixed_ = v; }
    // Changes of the scale and of the holds are traced as "timeScale".
    void set_trace(Trace* trace) noexcept { trace_ = trace; }

private:
    float delta_ = 0.0f;
    float unscaled_delta_ = 0.0f;
    double time_ = 0.0;
    double fixed_time_ = 0.0;
    double real_time_ = 0.0;
    float scale_ = 1.0f;
    float max_delta_ = 1.0f / 3.0f;
    uint64_t frame_ = 0;
    bool in_fixed_ = false;
    std::vector<std::string> holds_;
    Trace* trace_ = nullptr;
    void trace_change(const char* why, std::string_view who) const;
};

}  // namespace ld
