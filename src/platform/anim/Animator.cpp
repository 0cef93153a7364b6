/*
 * Runs a controller's state machine for one object: parameters decide the transitions, and the
 * clip of the playing state moves the object and its children. advance splits the frame at exit
 * times and blend ends, moves the playheads, writes the pose and then sends the events gathered on
 * the way. bound has to run before values_ or the playheads are used, as it resets them when the
 * controller changes; the const parameter getters can't call it and fall back to the controller's
 * defaults.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/anim/AnimationService.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

namespace ld {

namespace {
// A state machine that keeps jumping between short states is cut off after this many a frame.
constexpr int kMaxTransitionsPerFrame = 8;
// A long frame over a short looping clip fires each event at most this many times.
constexpr double kMaxCyclesPerFrame = 64;
// Sums of frame times drift in their last bits; a time this close to an event or exit has reached
// it.
constexpr double kEps = 1e-6;
constexpr double kNever = std::numeric_limits<double>::infinity();

using Type = AnimatorParameter::Type;

// The strings go into traces and warnings, and trace_parameter picks the form of a value by their
// first letter.
const char* kind_name(Type t) {
    switch (t) {
        case Type::Bool:
            return "bool";
        case Type::Trigger:
            return "trigger";
        case Type::Float:
            return "float";
        case Type::Int:
            return "int";
    }
    return "";
}

// Playheads count up without wrapping, so the place in the clip is worked out here: with a length
// of 2 and a time of 5, a looping clip is sampled at 1 and one that doesn't loop at 2, its last
// pose.
double clip_time(const AnimationClip& clip, double time) {
    if (clip.loops()) return std::fmod(time, static_cast<double>(clip.length));
    return std::min(time, static_cast<double>(clip.length));
}

// Fits an event's argument to what the method takes. A float for an int is rounded, with halves
// going away from zero (2.5 gives 3); an argument that doesn't fit, such as a string for a number,
// becomes 0, false or an empty string.
MethodArg convert(const AnimationEventArg& arg, MethodInfo::Arg want) {
    switch (want) {
        case MethodInfo::Arg::Int:
            if (auto* f = std::get_if<float>(&arg)) return static_cast<int>(std::lround(*f));
            if (auto* i = std::get_if<int>(&arg)) return *i;
            return 0;
        case MethodInfo::Arg::Float:
            if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
            if (auto* f = std::get_if<float>(&arg)) return *f;
            return 0.0f;
        case MethodInfo::Arg::Bool:
            if (auto* i = std::get_if<int>(&arg)) return *i != 0;
            if (auto* f = std::get_if<float>(&arg)) return *f != 0.0f;
            return false;
        case MethodInfo::Arg::String:
            if (auto* s = std::get_if<std::string>(&arg)) return *s;
            return std::string();
        case MethodInfo::Arg::Object:
            // An event argument can't hold an object, so such a method gets null.
            return static_cast<Object*>(nullptr);
        case MethodInfo::Arg::None:
            break;
    }
    return std::monostate{};
}

// Compares with a small tolerance, because products and slerps of quaternions differ in their last
// bits and an exact test would keep writing a resting rotation.
bool near(const Quat& a, const Quat& b) {
    return std::fabs(a.x - b.x) < 1e-7f && std::fabs(a.y - b.y) < 1e-7f &&
           std::fabs(a.z - b.z) < 1e-7f && std::fabs(a.w - b.w) < 1e-7f;
}

// One value of a pose, matched between two states by object and property. vector serves position,
// scale and alpha, the last repeated in all three components.
struct Sample {
    Object* object;
    AnimProperty property;
    Vec3 vector;
    Quat rotation;
    bool active;
};

// The opacity an alpha track starts a blend from: the object's first graphic's.
float alpha_of(const Object& o) {
    const Graphic* g = o.get_component<Graphic>();
    return g ? g->color.a : 1.0f;
}

// Writes to all the graphics found, even when the value is unchanged, while alpha_of reads just
// one of them.
void set_alpha(Object& o, float a) {
    for (Graphic* g : o.get_components<Graphic>()) g->color.a = a;
}

}  // namespace

// ---- Parameters ---------------------------------------------------------------------------

bool Animator::bound() {
    // The controller may be swapped between calls, so it is compared with the last one seen; if it
    // is the same, the running state is kept.
    const AnimatorController* c = controller.get();
    if (c == bound_) return c != nullptr;
    bound_ = c;
    // Values and bindings belong to the old controller's parameters and clips, so they go together
    // with its playheads. targets_ stays: its rest placements were recorded when each object was
    // first bound, and reading them again now could take an animated pose for the rest.
    values_.clear();
    bindings_.clear();
    pending_.clear();
    blending_ = false;
    current_ = next_ = Playhead{};
    if (!c) return false;
    // values_ runs parallel to the controller's parameters, so an index from find_parameter serves
    // both. All types are held as doubles; the setters store bools and triggers as 0 or 1.
    for (const auto& p : c->parameters) values_.push_back(p.default_value);
    enter(c->default_state);
    return true;
}

// Looks the name up in the controller itself and doesn't bind, so const getters can use it. -1
// stands for a missing controller as well as an unknown name, and callers must stop there before
// they index.
int Animator::parameter(std::string_view name, const char* use) const {
    const AnimatorController* c = controller.get();
    if (!c) {
        log_warn_once("anim-none:" + object().path(), "the Animator on ", object().path(),
                      " has no controller; ", use, "(\"", name, "\") does nothing");
        return -1;
    }
    const int i = c->find_parameter(name);
    if (i < 0)
        log_warn_once("anim-param:" + object().path() + ":" + std::string(name), "controller \"",
                      c->name(), "\" of the Animator on ", object().path(), " has no parameter \"",
                      name, "\"");
    return i;
}

void Animator::trace_parameter(std::string_view name, const char* kind, double value) const {
    Trace& tr = world().trace();
    if (!tr.on()) return;
    // Bool and trigger are told from float and int by the first letter, so a new kind starting
    // with b or t would be traced as true or false.
    if (kind[0] == 'b' || kind[0] == 't')
        tr.emit("anim", {{"object", object().path()},
                         {"parameter", name},
                         {"kind", kind},
                         {"value", value != 0.0}});
    else
        tr.emit(
            "anim",
            {{"object", object().path()}, {"parameter", name}, {"kind", kind}, {"value", value}});
}

namespace {
// Needs an index already known to be 0 or more. The setter's name is part of the warning key, so
// different setters misused on the same parameter each get their own warning.
bool type_fits(const AnimatorController& c, int i, std::initializer_list<Type> types,
               const Object& o, std::string_view name, const char* use) {
    const Type t = c.parameters[static_cast<size_t>(i)].type;
    for (Type ok : types)
        if (t == ok) return true;
    log_warn_once("anim-type:" + o.path() + ":" + std::string(name) + use, use, "(\"", name,
                  "\") on ", o.path(), ": the parameter is a ", kind_name(t));
    return false;
}
}  // namespace

// Also takes triggers: true arms one and false clears it. Without a controller, parameter returns
// -1, and the test on i comes first so that bound_, then null, isn't dereferenced.
void Animator::set_bool(std::string_view name, bool value) {
    bound();
    const int i = parameter(name, "set_bool");
    if (i < 0 || !type_fits(*bound_, i, {Type::Bool, Type::Trigger}, object(), name, "set_bool"))
        return;
    const double v = value ? 1.0 : 0.0;
    if (values_[static_cast<size_t>(i)] == v) return;
    values_[static_cast<size_t>(i)] = v;
    trace_parameter(name, kind_name(bound_->parameters[static_cast<size_t>(i)].type), v);
}

// Takes a parameter of any type and treats nonzero as true.
bool Animator::get_bool(std::string_view name) const {
    const int i = parameter(name, "get_bool");
    if (i < 0) return false;
    // When the controller has changed and bound hasn't run since, values_ still belongs to the old
    // one, so the default is read: the value bound would load.
    if (bound_ != controller.get())
        return controller->parameters[static_cast<size_t>(i)].default_value != 0.0;
    return values_[static_cast<size_t>(i)] != 0.0;
}

// The trigger stays armed over frames until start_transition uses it up or it is reset. Arming it
// twice before then still counts once, though both calls are traced.
void Animator::set_trigger(std::string_view name) {
    bound();
    const int i = parameter(name, "set_trigger");
    if (i < 0 || !type_fits(*bound_, i, {Type::Trigger}, object(), name, "set_trigger")) return;
    values_[static_cast<size_t>(i)] = 1.0;
    trace_parameter(name, "trigger", 1.0);
}

void Animator::reset_trigger(std::string_view name) {
    bound();
    const int i = parameter(name, "reset_trigger");
    if (i < 0 || !type_fits(*bound_, i, {Type::Trigger}, object(), name, "reset_trigger")) return;
    if (values_[static_cast<size_t>(i)] == 0.0) return;
    values_[static_cast<size_t>(i)] = 0.0;
    trace_parameter(name, "trigger", 0.0);
}

// Setting the value already held returns before the trace, so calling this every frame adds an
// entry only on a change.
void Animator::set_float(std::string_view name, float value) {
    bound();
    const int i = parameter(name, "set_float");
    if (i < 0 || !type_fits(*bound_, i, {Type::Float}, object(), name, "set_float")) return;
    if (values_[static_cast<size_t>(i)] == value) return;
    values_[static_cast<size_t>(i)] = value;
    trace_parameter(name, "float", value);
}

float Animator::get_float(std::string_view name) const {
    const int i = parameter(name, "get_float");
    if (i < 0) return 0.0f;
    if (bound_ != controller.get())
        return static_cast<float>(controller->parameters[static_cast<size_t>(i)].default_value);
    return static_cast<float>(values_[static_cast<size_t>(i)]);
}

void Animator::set_int(std::string_view name, int value) {
    bound();
    const int i = parameter(name, "set_int");
    if (i < 0 || !type_fits(*bound_, i, {Type::Int}, object(), name, "set_int")) return;
    if (values_[static_cast<size_t>(i)] == value) return;
    values_[static_cast<size_t>(i)] = value;
    trace_parameter(name, "int", value);
}

// A float parameter read this way loses its fraction: 2.7 gives 2.
int Animator::get_int(std::string_view name) const {
    const int i = parameter(name, "get_int");
    if (i < 0) return 0;
    if (bound_ != controller.get())
        return static_cast<int>(controller->parameters[static_cast<size_t>(i)].default_value);
    return static_cast<int>(values_[static_cast<size_t>(i)]);
}

// Asks the controller directly, so an unknown name gives false without the warning the getters
// log.
bool Animator::has_parameter(std::string_view name) const {
    return controller && controller->find_parameter(name) >= 0;
}

// ---- States -------------------------------------------------------------------------------

std::string_view Animator::current_state_name() const {
    const AnimatorController* c = controller.get();
    if (!c) return {};
    // Until bound has run for this controller the default state is named, as that is the one it
    // will enter.
    const int s = bound_ == c ? current_.state : c->default_state;
    return c->states[static_cast<size_t>(s)].name;
}

std::string_view Animator::next_state_name() const {
    if (!blending_ || !bound_ || bound_ != controller.get()) return {};
    return bound_->states[static_cast<size_t>(next_.state)].name;
}

// Measured in lengths of the current state, and goes on past 1 because the playhead isn't wrapped:
// 5 seconds into a state of length 2 gives 2.5. During a blend this is still the state being left.
float Animator::normalized_time() const {
    if (!bound_ || bound_ != controller.get()) return 0.0f;
    return static_cast<float>(current_.time /
                              bound_->states[static_cast<size_t>(current_.state)].length());
}

// Cuts to the state at once and drops a blend under way. Naming the state already playing starts
// it again from 0; parameters and armed triggers stay as they are.
void Animator::play(std::string_view state) {
    if (!bound()) {
        // Called only for its warning, since there is no controller to search.
        parameter(state, "play");
        return;
    }
    const int s = bound_->find_state(state);
    if (s < 0) {
        log_warn_once("anim-state:" + object().path() + ":" + std::string(state), "controller \"",
                      bound_->name(), "\" of the Animator on ", object().path(), " has no state \"",
                      state, "\"");
        return;
    }
    if (world().trace().on())
        world().trace().emit(
            "anim",
            {{"object", object().path()}, {"state", state}, {"from", current_state_name()}});
    enter(s);
}

// The true sets at_start, which lets the first step include an event at time 0; the range in
// collect_events would otherwise leave it out.
void Animator::enter(int state) {
    current_ = Playhead{state, 0.0, true};
    blending_ = false;
}

// All conditions must hold, and an empty list does, so a transition with only an exit time fires
// by time alone. Triggers are read here but not used up, because seconds_until_exit asks the same
// question ahead of time.
bool Animator::conditions_hold(const AnimatorTransition& t) const {
    using Mode = AnimatorCondition::Mode;
    for (const AnimatorCondition& c : t.conditions) {
        const double v = values_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case Mode::IsTrue:
                ok = v != 0.0;
                break;
            case Mode::IsFalse:
                ok = v == 0.0;
                break;
            case Mode::Greater:
                ok = v > c.threshold;
                break;
            case Mode::Less:
                ok = v < c.threshold;
                break;
            case Mode::Equals:
                ok = v == c.threshold;
                break;
            case Mode::NotEquals:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Any-state transitions first, then the playing state's, each in file order.
const AnimatorTransition* Animator::due_transition() const {
    const AnimatorController& c = *bound_;
    const AnimatorState& state = c.states[static_cast<size_t>(current_.state)];
    const double normalized = current_.time / state.length();
    auto due = [&](const AnimatorTransition& t) {
        // The playhead keeps counting, so an exit time once passed stays passed, and a condition
        // that turns true later fires at once. kEps lets 0.7499999 count as having reached 0.75.
        if (t.exit_time && normalized + kEps < *t.exit_time) return false;
        return conditions_hold(t);
    };
    for (int i : c.any_state_transitions) {
        const AnimatorTransition& t = c.transitions[static_cast<size_t>(i)];
        // Without this, a condition that stays true would restart its target state on every check.
        if (t.to == current_.state && !t.to_self) continue;
        if (due(t)) return &t;
    }
    for (int i : state.transitions)
        if (due(c.transitions[static_cast<size_t>(i)]))
            return &c.transitions[static_cast<size_t>(i)];
    return nullptr;
}

// Game seconds until the nearest exit time of a transition whose conditions hold now, so that a
// frame can be split there and the next state starts on time.
double Animator::seconds_until_exit() const {
    const AnimatorController& c = *bound_;
    const AnimatorState& state = c.states[static_cast<size_t>(current_.state)];
    // Playhead seconds per game second. At 0 or less no exit is ever reached, and the division
    // below would make no sense.
    const double rate = static_cast<double>(speed) * state.speed;
    if (rate <= 0.0) return kNever;
    const double length = state.length();
    double best = kNever;
    auto consider = [&](const AnimatorTransition& t) {
        // Exits already reached are left to due_transition; counting them here would give steps of
        // about zero or less.
        if (!t.exit_time || current_.time / length + kEps >= *t.exit_time || !conditions_hold(t))
            return;
        // With a length of 2, an exit time of 0.75, a playhead at 1 and a rate of 2, this is (1.5
        // - 1) / 2, or 0.25 seconds.
        best = std::min(best, (*t.exit_time * length - current_.time) / rate);
    };
    for (int i : c.any_state_transitions) {
        const AnimatorTransition& t = c.transitions[static_cast<size_t>(i)];
        if (t.to != current_.state || t.to_self) consider(t);
    }
    for (int i : state.transitions) consider(c.transitions[static_cast<size_t>(i)]);
    return best;
}

void Animator::start_transition(const AnimatorTransition& t) {
    // Only triggers this transition names are used up, so one arming can't also start a second
    // transition later in the frame. Other triggers stay armed.
    for (const AnimatorCondition& c : t.conditions)
        if (bound_->parameters[static_cast<size_t>(c.parameter)].type == Type::Trigger)
            values_[static_cast<size_t>(c.parameter)] = 0.0;
    // Traced before enter, while current_state_name still gives the state being left.
    if (world().trace().on())
        world().trace().emit("anim", {{"object", object().path()},
                                      {"state", bound_->states[static_cast<size_t>(t.to)].name},
                                      {"from", current_state_name()},
                                      {"duration", t.duration}});
    if (t.duration <= 0.0f) {
        // A state left in the middle of a frame still reaches the pose it had then (a swing that
        // ends between two frames ends on its last key).
        apply_pose();
        enter(t.to);
        return;
    }
    // The old state plays on beside the new one, and no further transition is looked for until the
    // blend is over.
    next_ = Playhead{t.to, 0.0, true};
    blending_ = true;
    blend_elapsed_ = 0.0f;
    blend_duration_ = t.duration;
}

// ---- Playing ------------------------------------------------------------------------------

void Animator::advance(float dt) {
    if (!bound()) return;
    if (speed < 0.0f)
        log_warn_once("anim-speed:" + object().path(), "the Animator on ", object().path(),
                      " has a negative speed; it holds still");
    pending_.clear();
    const double rate = std::max(0.0f, speed);
    double remaining = std::max(0.0f, dt);
    int transitions = 0;
    // Each pass takes one piece of the frame. With a dt of 0.1 and an exit 0.04 away, the first
    // pass steps 0.04, and the second starts the transition and goes on with the other 0.06. The
    // limit ends the loop even if the pieces become tiny; time left over is then dropped.
    for (int guard = 0; guard < 4 * kMaxTransitionsPerFrame; ++guard) {
        // Transitions due now follow each other at once: A to B to C in one frame.
        while (!blending_ && transitions < kMaxTransitionsPerFrame) {
            const AnimatorTransition* t = due_transition();
            if (!t) break;
            start_transition(*t);
            ++transitions;
        }
        // Tested after the transitions, so a frame of 0 seconds still acts on parameters set since
        // the last one.
        if (remaining <= 0.0) break;
        double step = remaining;
        // A blend is timed by the animator's speed but not by the states' own: at a speed of 2,
        // one of 0.2 seconds is over after 0.1 game seconds. Stopping at its end lets transitions
        // be checked again within the same frame.
        if (!blending_)
            step = std::min(step, seconds_until_exit());
        else if (rate > 0.0)
            step = std::min(step, (blend_duration_ - blend_elapsed_) / rate);
        step = std::max(step, 0.0);
        advance_playhead(current_, step);
        if (blending_) {
            advance_playhead(next_, step);
            blend_elapsed_ += static_cast<float>(step * rate);
            if (blend_elapsed_ + kEps >= blend_duration_) {
                // next_ has been playing since the blend began, so its time carries over and the
                // state doesn't start again.
                current_ = next_;
                blending_ = false;
            }
        }
        remaining -= step;
    }
    // Written before the events go out, so their handlers find the objects where this frame puts
    // them.
    apply_pose();

    // Handlers may switch this animator off, or swap its controller: hold on to what the events
    // name.
    const Asset<AnimatorController> keep = controller;
    // Moved out first, since a handler that sets a parameter can reach bound, which clears
    // pending_ on a new controller. What handlers set counts from the next advance, as this
    // frame's transitions are done.
    const std::vector<PendingEvent> events = std::move(pending_);
    pending_.clear();
    for (const PendingEvent& e : events) {
        // Checked before each event, because the handler before it may have changed either; the
        // remaining events are then dropped.
        if (!active_and_enabled() || controller != keep) break;
        send(*e.event);
    }
}

// Both playheads pass through here during a blend, so the state being left still fires its events.
// A state with no clip keeps time as well, which its exit times depend on.
void Animator::advance_playhead(Playhead& p, double dt) {
    const AnimatorState& state = bound_->states[static_cast<size_t>(p.state)];
    const double d = dt * std::max(0.0f, speed) * state.speed;
    // Returning before at_start is cleared keeps an event at time 0 for the first step that really
    // moves.
    if (d <= 0.0) return;
    if (state.clip) collect_events(*state.clip, p.time, p.time + d, p.at_start);
    p.at_start = false;
    p.time += d;
}

// Every event whose time lies in (from, to] (or [from, to] at a state's start) once per pass.
void Animator::collect_events(const AnimationClip& clip, double from, double to,
                              bool include_start) {
    if (clip.events.empty()) return;
    auto inside = [&](double t) {
        // An event on the border of two steps fires in the earlier one. kEps moves both ends of
        // the range by the same amount, so the next step doesn't fire it again.
        return (include_start ? t >= from - kEps : t > from + kEps) && t <= to + kEps;
    };
    if (!clip.loops()) {
        const double length = clip.length;
        // The playhead runs on past the end of a clip that doesn't loop, where no events are left.
        if (from > length + kEps) return;
        for (const AnimationEvent& e : clip.events)
            if (inside(e.time) && e.time <= length + kEps) pending_.push_back({&clip, &e});
        return;
    }
    const double length = clip.length;
    if (to - from > kMaxCyclesPerFrame * length) {
        log_warn_once("anim-cycles:" + object().path(), "the Animator on ", object().path(),
                      " skipped events: a frame ", "spanned more than ", kMaxCyclesPerFrame,
                      " passes of a clip");
        // Keeps only the last passes. The range no longer begins at the state's entry, so its
        // start is left out again.
        from = to - kMaxCyclesPerFrame * length;
        include_start = false;
    }
    struct Occurrence {
        double time;
        double pass;
        const AnimationEvent* event;
    };
    std::vector<Occurrence> found;
    for (const AnimationEvent& e : clip.events) {
        // The first pass that could matter. With a length of 1, an event at 0.25 and a step from
        // 0.9 to 2.3 it is 0: 0.25 is too early, 1.25 and 2.25 fire, and 3.25 ends the loop. max
        // rules out a negative pass when the event lies after the start of the step.
        double k = std::max(0.0, std::floor((from - e.time) / length));
        // Counted as well as timed: long into a play, or at a huge speed, a double no longer
        // tells one pass from the next.
        for (int passes = 0; passes <= kMaxCyclesPerFrame + 1; ++passes, k += 1.0) {
            const double t = e.time + k * length;
            if (t > to + kEps) break;
            if (inside(t)) found.push_back({t, k, &e});
        }
    }
    // At the seam of two passes the end of the earlier one comes first.
    std::stable_sort(found.begin(), found.end(), [](const Occurrence& a, const Occurrence& b) {
        // With a length of 2, an event at 2 in pass 0 and one at 0 in pass 1 both land on 2, so
        // the pass decides. Within one pass the stable sort keeps the clip's order.
        if (std::fabs(a.time - b.time) > kEps) return a.time < b.time;
        return a.pass < b.pass;
    });
    for (const Occurrence& o : found) pending_.push_back({&clip, o.event});
}

// Resolves a clip's tracks to indices into targets_, one per track in the same order, with -1 for
// a path not found. The result is kept until the controller changes, so paths aren't searched
// every frame, and a child added after a failed search isn't picked up before then.
const std::vector<int>& Animator::targets_for(const AnimationClip& clip) {
    for (const Binding& b : bindings_)
        if (b.clip == &clip) return b.targets;
    Binding b;
    b.clip = &clip;
    for (const AnimationTrack& track : clip.tracks) {
        Object* o = track.path.empty() ? &object() : object().find_child(track.path);
        if (!o) {
            log_warn_once("anim-path:" + object().path() + ":" + track.path, "controller \"",
                          bound_->name(), "\" on ", object().path(), ": no child \"", track.path,
                          "\" to animate; its track is skipped");
            b.targets.push_back(-1);
            continue;
        }
        // Clips share one target per object. A clip first used in the middle of play must find the
        // rest placement recorded earlier, not take the pose another clip has given the object.
        auto t = std::find_if(targets_.begin(), targets_.end(),
                              [o](const Target& x) { return x.object.get() == o; });
        if (t == targets_.end()) {
            targets_.push_back(
                Target{Ref<Object>(o), o->local_position(), o->local_rotation(), o->local_scale()});
            t = targets_.end() - 1;
        }
        // An index stays right when targets_ grows and moves its elements; a pointer wouldn't.
        b.targets.push_back(static_cast<int>(t - targets_.begin()));
    }
    bindings_.push_back(std::move(b));
    return bindings_.back().targets;
}

// Samples the current state, mixes in the next one while blending, then writes. No object is
// written until all values are known, so starting values read from the objects don't depend on the
// order of the tracks.
void Animator::apply_pose() {
    auto sample = [this](const Playhead& p, std::vector<Sample>& out) {
        const AnimatorState& state = bound_->states[static_cast<size_t>(p.state)];
        if (!state.clip) return;
        const AnimationClip& clip = *state.clip;
        const float t = static_cast<float>(clip_time(clip, p.time));
        const std::vector<int>& targets = targets_for(clip);
        for (size_t i = 0; i < clip.tracks.size(); ++i) {
            if (targets[i] < 0) continue;
            const Target& target = targets_[static_cast<size_t>(targets[i])];
            Object* o = target.object.get();
            // The object may be gone since it was bound; its tracks are then passed over.
            if (!o) continue;
            const AnimationTrack& track = clip.tracks[i];
            Sample s{o, track.property, Vec3(0.0f), Quat(1, 0, 0, 0), false};
            switch (track.property) {
                case AnimProperty::Position:
                    s.vector = track.sample_vector(t);
                    // A rest position of (2, 0, 0) and a key of (0, 1, 0) give (2, 1, 0).
                    if (track.relative) s.vector += target.rest_position;
                    break;
                case AnimProperty::Scale:
                    s.vector = track.sample_vector(t);
                    if (track.relative) s.vector *= target.rest_scale;
                    break;
                case AnimProperty::Rotation:
                    s.rotation = track.sample_rotation(t);
                    // The key's turn applies first and the rest rotation after it, so the key
                    // turns about the object's axes as it was placed.
                    if (track.relative) s.rotation = target.rest_rotation * s.rotation;
                    break;
                case AnimProperty::Active:
                    s.active = track.sample_active(t);
                    break;
                case AnimProperty::Alpha:
                    s.vector = Vec3(std::clamp(track.sample_vector(t).x, 0.0f, 1.0f));
                    break;
            }
            out.push_back(s);
        }
    };
    std::vector<Sample> pose;
    sample(current_, pose);
    if (blending_) {
        std::vector<Sample> to;
        sample(next_, to);
        // The weight of the next state: 0.05 seconds into a blend of 0.2 it is 0.25.
        const float w = blend_duration_ > 0.0f
                            ? std::clamp(blend_elapsed_ / blend_duration_, 0.0f, 1.0f)
                            : 1.0f;
        // Only the next state's samples are walked, so a property moved by the current state alone
        // keeps its full value during the blend. Once that state is left, the new state's pose
        // doesn't write it, and it stays where it was.
        for (const Sample& b : to) {
            auto a = std::find_if(pose.begin(), pose.end(), [&](const Sample& s) {
                return s.object == b.object && s.property == b.property;
            });
            // A property only the next state moves fades from where it stands.
            Sample from = b;
            if (a != pose.end())
                from = *a;
            else if (b.property == AnimProperty::Position)
                from.vector = b.object->local_position();
            else if (b.property == AnimProperty::Scale)
                from.vector = b.object->local_scale();
            else if (b.property == AnimProperty::Rotation)
                from.rotation = b.object->local_rotation();
            else if (b.property == AnimProperty::Alpha)
                from.vector = Vec3(alpha_of(*b.object));
            else
                from.active = b.object->active_self();
            Sample mixed = b;
            mixed.vector = glm::mix(from.vector, b.vector, w);
            mixed.rotation = glm::normalize(glm::slerp(from.rotation, b.rotation, w));
            // On and off can't be mixed, so the value changes over halfway through the blend.
            mixed.active = w >= 0.5f ? b.active : from.active;
            if (a != pose.end())
                *a = mixed;
            else
                pose.push_back(mixed);
        }
    }
    // Unchanged values are not written, so a resting object does not look moved to physics.
    for (const Sample& s : pose) {
        Object& o = *s.object;
        switch (s.property) {
            case AnimProperty::Position:
                if (o.local_position() != s.vector) o.set_local_position(s.vector);
                break;
            case AnimProperty::Scale:
                if (o.local_scale() != s.vector) o.set_local_scale(s.vector);
                break;
            case AnimProperty::Rotation:
                if (!near(o.local_rotation(), s.rotation)) o.set_local_rotation(s.rotation);
                break;
            case AnimProperty::Active:
                if (o.active_self() != s.active) o.set_active(s.active);
                break;
            case AnimProperty::Alpha:
                set_alpha(o, s.vector.x);
                break;
        }
    }
}

// Like a message: every switched-on component of this object that registers the method gets the
// call; one that is switched off is passed over without a warning.
void Animator::send(const AnimationEvent& e) {
    if (world().trace().on())
        world().trace().emit("anim", {{"object", object().path()}, {"event", e.method}});
    // Collected before the first call, and as Refs, because a handler may remove a component that
    // is still waiting for its turn.
    std::vector<Ref<Component>> receivers;
    for (Component* c : object().get_components<Component>()) receivers.emplace_back(c);
    bool received = false;
    for (const Ref<Component>& r : receivers) {
        Component* c = r.get();
        if (!c || !c->type_info()) continue;
        const MethodInfo* m = c->type_info()->find_method(e.method);
        if (!m) continue;
        received = true;
        if (c->enabled()) m->call(*c, convert(e.arg, m->arg));
    }
    if (!received)
        log_warn_once("anim-event:" + object().path() + ":" + e.method, "animation event \"",
                      e.method, "\" on ", object().path(), ": no component there has that method");
}

// ---- Lifecycle ----------------------------------------------------------------------------

void Animator::awake() {
    // Enters the default state ahead of the first advance. A controller assigned later is picked
    // up by the next setter, play or advance.
    bound();
}

// Enabling and disabling change only the service's list. Playheads, values and armed triggers are
// kept, so the animator goes on from where it stopped.
void Animator::on_enable() {
    world().service<AnimationService>().add(*this);
}

void Animator::on_disable() {
    // The service may not exist at this point, and then there is no list to leave.
    if (auto* s = world().find_service<AnimationService>()) s->remove(*this);
}

LD_COMPONENT(Animator, c) {
    c.help("Plays a controller's clips on this object and its children");
    c.field("controller", &Animator::controller, "The controller: \"animations/door\"");
    c.field("speed", &Animator::speed, "Playback speed; 0 holds the pose");
    // send looks through this component too, so a clip's event can call these methods on the
    // animator playing it.
    c.method("SetTrigger", &Animator::SetTrigger);
    c.method("ToggleBool", &Animator::ToggleBool);
}

}  // namespace ld
