#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

// Plays a controller's clips on this object and its children. The animation service advances it
// after the frame steps. Switched off (or on an inactive object) it neither moves nor calls
// anything and keeps its pose; switched on again it goes on from where it was.
class Animator : public Component {
public:
    Asset<AnimatorController> controller;
    // Playback speed of everything: 0 holds the pose (and any cross-fade), 1 is normal.
    float speed = 1.0f;

    // Parameters by name. A name the controller lacks warns once and changes nothing.
    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    // A trigger stays set until a transition uses it or it is reset.
    void set_trigger(std::string_view name);
    // For authored buttons and animation events, which call methods by name with one argument.
    void SetTrigger(const std::string& name) { set_trigger(name); }
    void ToggleBool(const std::string& name) { set_bool(name, !get_bool(name)); }
    void reset_trigger(std::string_view name);
    void set_float(std::string_view name, float value);
    float get_float(std::string_view name) const;
    void set_int(std::string_view name, int value);
    int get_int(std::string_view name) const;
    bool has_parameter(std::string_view name) const;

    // The state of layer 0; during a cross-fade, the state being left. Empty without a controller.
    std::string_view current_state_name() const;
    bool is_in_transition() const noexcept { return blending_; }
    // The state being faded to, or empty.
    std::string_view next_state_name() const;
    // How far the current state has played: 1 = once through its clip.
    float normalized_time() const;
    // Jump to a state at once, from its start.
    void play(std::string_view state);

    void awake() override;
    void on_enable() override;
    void on_disable() override;

    // Engine side: advance by `dt` seconds of game time, pose, then call the events passed.
    void advance(float dt);

private:
    struct Playhead {
        int state = -1;
        double time = 0.0;     // seconds into the state's clip, not wrapped
        bool at_start = true;  // events at time 0 still to fire
    };
    // An object this animator moves, with its placement from before it first moved it.
    struct Target {
        Ref<Object> object;
        Vec3 rest_position;
        Quat rest_rotation;
        Vec3 rest_scale;
    };
    struct Binding {
        const AnimationClip* clip = nullptr;
        std::vector<int> targets;  // per track, into targets_; -1 when the path finds nothing
    };
    struct PendingEvent {
        const AnimationClip* clip;
        const AnimationEvent* event;
    };

    bool bound();
    int parameter(std::string_view name, const char* use) const;
    void enter(int state);
    bool conditions_hold(const AnimatorTransition& t) const;
    const AnimatorTransition* due_transition() const;
    double seconds_until_exit() const;
    void start_transition(const AnimatorTransition& t);
    void advance_playhead(Playhead& p, double dt);
    void collect_events(const AnimationClip& clip, double from, double to, bool include_start);
    void apply_pose();
    const std::vector<int>& targets_for(const AnimationClip& clip);
    void send(const AnimationEvent& e);
    void trace_parameter(std::string_view name, const char* kind, double value) const;

    const AnimatorController* bound_ = nullptr;
    std::vector<double> values_;
    Playhead current_;
    Playhead next_;
    bool blending_ = false;
    float blend_elapsed_ = 0.0f;
    float blend_duration_ = 0.0f;
    std::vector<Target> targets_;
    std::vector<Binding> bindings_;
    std::vector<PendingEvent> pending_;
};

}  // namespace ld
