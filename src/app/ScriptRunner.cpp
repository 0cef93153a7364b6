/*
 * Turns script commands into changes to a world and steps that world in frames of fixed length.
 * Each ScriptRunner::step executes commands until one asks for frames, the script runs out or it
 * quits; unless it quit, one frame is then stepped if any are owed or a press is pending. Buttons
 * pressed for one frame wait in a list that step_with_taps empties after the frame, while screen
 * touches belong to a service of the world that lifts them by frame number. The helpers warn when
 * an object is missing, so a failed command does not stop the script.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Aimable.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/DeviceInput.h"
#include "platform/core/Registry.h"
#include "platform/io/SceneManager.h"
#include "platform/services/WallClock.h"
#include "platform/ui/Interface.h"

namespace ld {

void press_button(World& world, std::string_view name) {
    if (Input::is_cross_platform_button(name))
        world.input().cross_platform().press(name);
    else
        world.input().controls().press(name);
}

// Chooses by the same test as press_button, so a release reaches the set of controls that took the
// press.
void release_button(World& world, std::string_view name) {
    if (Input::is_cross_platform_button(name))
        world.input().cross_platform().release(name);
    else
        world.input().controls().release(name);
}

// The release comes after the step, so that step runs with the buttons down and the next one with
// them up. Clearing the list keeps a later frame from releasing a button that the script has since
// begun to hold.
void step_with_taps(World& world, double dt, std::vector<std::string>& taps) {
    world.step(dt);
    for (const auto& t : taps) release_button(world, t);
    taps.clear();
}

void aim_view(World& world, std::string_view object_path) {
    Object* target = world.find(object_path);
    if (!target) {
        log_warn("aim: no object at \"", object_path, "\"");
        return;
    }
    // The first active Aimable in the world's object order takes the aim and the search ends, so a
    // second one would not turn.
    for (const auto& o : world.objects())
        for (const auto& c : o->components())
            if (auto* a = dynamic_cast<Aimable*>(c.get()); a && c->active_and_enabled()) {
                a->aim_at(target->position());
                return;
            }
    log_warn("aim: nothing in the scene owns the view");
}

namespace {

// Fingers put down by taps, each lifted in the frame after the one that saw it come down.
class ScriptFingers : public Service {
public:
    using Service::Service;
    static constexpr int64_t kTouchSurface = -7;
    int order() const override { return -300; }  // before the devices read the frame's fingers
    // A tap made at frame 10 stores 10: the finger stays down at frame 11 and is lifted at frame
    // 12. The lift is sent from the predicate that also removes the finger, so it is sent once.
    void before_input() override {
        const uint64_t frame = world().time().frame();
        DeviceInput& in = world().service<DeviceInput>();
        std::erase_if(down_, [&](const Finger& f) {
            if (frame <= f.down_before + 1) return false;
            in.finger_up(kTouchSurface, f.id, f.at);
            return true;
        });
    }
    void put_down(Vec2 at) {
        // Ids count up and are not reused, so several taps made before one frame are separate
        // fingers.
        const int64_t id = next_++;
        world().service<DeviceInput>().finger_down(kTouchSurface, id, at);
        down_.push_back(Finger{id, at, world().time().frame()});
    }

private:
    struct Finger {
        int64_t id;
        Vec2 at;
        uint64_t down_before;  // the last frame before it came down
    };
    std::vector<Finger> down_;
    int64_t next_ = 1;
};

// Accepts just these two words. The comma sets out and then returns true for success, so "false"
// returns true with out set to false; other text leaves out as it was.
bool parse_flag(std::string_view s, bool& out) {
    if (s == "true") return out = true, true;
    if (s == "false") return out = false, true;
    return false;
}

}  // namespace

bool tap_widget(World& world, std::string_view widget_path) {
    Object* widget = world.find(widget_path);
    Interface& ui = world.service<Interface>();
    const std::optional<Rect> rect = widget ? ui.rect_of(*widget) : std::nullopt;
    Trace& trace = world.trace();
    // A missing object and a widget that is not shown both end here. The trace's "found" tells
    // them apart, and only the missing object is warned about.
    if (!rect) {
        if (trace.on()) trace.emit("tap", {{"widget", widget_path}, {"shown", false}, {"found", widget != nullptr}});
        if (!widget) log_warn("tap: no object at \"", widget_path, "\"");
        return false;
    }
    const Vec2 at = rect->center();
    // Looked up for the trace alone: the finger goes down even when another widget covers the
    // point, and the result is still true.
    const Object* under = ui.widget_at(at);
    if (trace.on())
        trace.emit("tap", {{"widget", widget_path},
                           {"shown", true},
                           {"x", at.x},
                           {"y", at.y},
                           {"under", under ? under->path() : std::string()}});
    world.service<ScriptFingers>().put_down(at);
    return true;
}

bool call_operation(World& world, std::string_view object_path, std::string_view method,
                    std::string_view argument) {
    // Splits at the first dot: "Door.Open" gives type "Door" and name "Open". Without a dot the
    // whole text is the type and the name is empty.
    const size_t dot = method.find('.');
    const std::string_view type = method.substr(0, dot);
    const std::string_view name = dot == std::string_view::npos ? std::string_view{} : method.substr(dot + 1);
    Object* target = world.find(object_path);
    Component* component = nullptr;
    const MethodInfo* info = nullptr;
    // The first living component of the type decides. If it lacks the operation, a second
    // component of the same type is not tried.
    if (target)
        for (const auto& c : target->components())
            if (c->alive() && c->type_info() && c->type_name() == type) {
                component = c.get();
                info = c->type_info()->find_method(name);
                break;
            }
    MethodArg arg;
    bool arg_ok = true;
    if (info) {
        const std::string text(argument);
        char* end = nullptr;
        // The number must use up the whole text, so "3" passes while "3x" and an empty argument do
        // not.
        const double number = std::strtod(text.c_str(), &end);
        // A number must fit the argument: nothing is converted out of range.
        const bool is_number = !text.empty() && end && *end == '\0' && std::isfinite(number);
        bool flag = false;
        switch (info->arg) {
            case MethodInfo::Arg::None: arg_ok = argument.empty(); break;
            case MethodInfo::Arg::Int:
                // The bound is tested before rounding, since converting a value outside the range
                // of int is not defined. "2.5" passes and becomes 3, as lround takes halves away
                // from zero.
                arg_ok = is_number && std::fabs(number) < 2147483647.0;
                if (arg_ok) arg = static_cast<int>(std::lround(number));
                break;
            case MethodInfo::Arg::Float:
                arg_ok = is_number && std::fabs(number) <= std::numeric_limits<float>::max();
                if (arg_ok) arg = static_cast<float>(number);
                break;
            case MethodInfo::Arg::Bool:
                arg_ok = parse_flag(argument, flag);
                arg = flag;
                break;
            case MethodInfo::Arg::String: arg = text; break;
            case MethodInfo::Arg::Object: {
                Object* o = world.find(argument);
                arg_ok = o != nullptr;
                arg = o;
                break;
            }
        }
    }
    const bool ok = info && arg_ok;
    Trace& trace = world.trace();
    // Traced before the checks below return, so a refused call is recorded too, with "ok" false,
    // and an accepted one comes before whatever the operation itself traces.
    if (trace.on())
        trace.emit("call", {{"object", object_path}, {"method", method}, {"argument", argument}, {"ok", ok}});
    if (!target) {
        log_warn("call: no object at \"", object_path, "\"");
        return false;
    }
    if (!component) {
        log_warn("call: \"", object_path, "\" has no component ", type);
        return false;
    }
    if (!info) {
        log_warn("call: ", type, " of \"", object_path, "\" has no operation \"", name, "\"");
        return false;
    }
    if (!arg_ok) {
        log_warn("call: ", method, " of \"", object_path, "\" cannot take \"", argument, "\"");
        return false;
    }
    info->call(*component, arg);
    return true;
}

void teleport_player(World& world, float x, float y, float z) {
    Object* player = world.find_with_tag("Player");
    if (!player) {
        log_warn("teleport: no object tagged \"Player\"");
        return;
    }
    player->set_position({x, y, z});
}

ScriptRunner::ScriptRunner(World& world, Script script, double dt)
    : world_(world), script_(std::move(script)), dt_(dt) {}

void ScriptRunner::execute(const ScriptCommand& c) {
    using Op = ScriptCommand::Op;
    switch (c.op) {
        // With dt at 1/60, a wait of 0.51 is 30.6 frames and becomes 31. The small amount taken
        // off keeps a quotient a hair above 30, from rounding in the division, from costing a 31st
        // frame.
        case Op::Wait:
            // The frames whose time adds up to the wait, counting a last partial frame.
            frames_left_ = static_cast<long>(std::min(std::ceil(c.number / dt_ - 1e-9), 1e15));
            break;
        case Op::Frames: frames_left_ = static_cast<long>(c.number); break;
        case Op::Press:
            press_button(world_, c.name);
            // Remembered for release after the next frame. Hold leaves this out, so its button
            // stays down until a release command.
            taps_.push_back(c.name);
            break;
        case Op::Hold: press_button(world_, c.name); break;
        case Op::Release: release_button(world_, c.name); break;
        case Op::Axis: world_.input().controls().set_axis(c.name, static_cast<float>(c.number)); break;
        case Op::Key: world_.service<DeviceInput>().key(c.name, c.down); break;
        case Op::Aim: aim_view(world_, c.name); break;
        case Op::Teleport: teleport_player(world_, c.x, c.y, c.z); break;
        case Op::Scene: world_.scenes().load(c.name); break;
        case Op::Tap: tap_widget(world_, c.name); break;
        case Op::Call: call_operation(world_, c.name, c.method, c.argument); break;
        case Op::Clock: {
            WallClock& clock = world_.service<WallClock>();
            if (c.method == "advance")
                clock.advance(c.number);
            else if (const auto r = WallClock::parse(c.argument))
                clock.set(r->utc, r->offset);
            break;
        }
        case Op::Quit: quit_ = true; break;
    }
    // Emitted after the command has run, so events it traced directly come before its "script"
    // line; for a wait, the frames are still to come.
    if (world_.trace().on())
        world_.trace().emit("script", {{"line", c.line}, {"file", script_.file}});
}

bool ScriptRunner::step() {
    if (quit_) return false;
    while (frames_left_ == 0 && next_ < script_.commands.size() && !quit_) execute(script_.commands[next_++]);
    if (quit_) {
        finished_ = true;
        return false;
    }
    // No frames are owed and no commands remain. The extra frame for pending presses is run here,
    // yet the result is already false.
    if (frames_left_ == 0) {
        finished_ = true;
        // Taps made by the last commands still get their frame.
        if (!taps_.empty()) step_with_taps(world_, dt_, taps_);
        return false;
    }
    step_with_taps(world_, dt_, taps_);
    --frames_left_;
    return true;
}

// Reaching max_frames first leaves finished() false, which tells a script cut short from one that
// ended.
void ScriptRunner::run(long max_frames) {
    for (long i = 0; i < max_frames && step(); ++i) {
    }
}

}  // namespace ld
