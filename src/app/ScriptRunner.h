#pragma once
// Scripts drive a run the way a player would, one command a line:
//   wait SECONDS | frames N | press BUTTON | hold BUTTON | release BUTTON | axis NAME VALUE
//   key NAME down|up | aim OBJECT-PATH | teleport X Y Z | scene NAME
//   tap WIDGET-PATH | call OBJECT-PATH Component.Method [ARGUMENT]
//   clock set 2024-05-01T23:59:30[+02:00] | clock advance 30m | quit
// "#" starts a comment. "press" holds a button for exactly one frame. "tap" touches the screen at
// the centre of where the widget is shown, down for one frame and up on the next, so whatever is
// on top there gets the touch (a hidden widget gets none). "key" is a keyboard key as the keyboard
// gives it, so it also presses the on-screen buttons it stands for (Escape the pause button). "call" runs an operation that buttons
// and animation events may call, with an optional number, word, true/false or object path.
// "clock" sets the wall clock the rewards go by, or moves it on (a negative length moves it back).
#include <string>
#include <string_view>
#include <vector>

namespace ld {

class World;

struct ScriptCommand {
    enum class Op { Wait, Frames, Press, Hold, Release, Axis, Key, Aim, Teleport, Scene, Tap, Call, Clock, Quit };
    Op op = Op::Wait;
    int line = 0;
    std::string name;
    std::string method;    // call: "Component.Method"; clock: "set" or "advance"
    std::string argument;  // call: "" for none
    double number = 0.0;
    float x = 0, y = 0, z = 0;
    bool down = false;
};

struct Script {
    std::vector<ScriptCommand> commands;
    std::string file;
};

// Parses a script; an unknown command or a bad argument is an error naming the line.
bool parse_script(std::string_view text, const std::string& file, Script& out, std::string& error);

// Runs a script against a world, stepping frames of `dt` seconds.
class ScriptRunner {
public:
    ScriptRunner(World& world, Script script, double dt);

    // Runs commands up to the next one that takes time, then steps one frame. False once the
    // script has ended (or quit).
    bool step();
    bool finished() const noexcept { return finished_; }
    bool quit() const noexcept { return quit_; }
    // Steps until the script ends or `max_frames` frames have run.
    void run(long max_frames);

private:
    void execute(const ScriptCommand& c);
    World& world_;
    Script script_;
    double dt_;
    size_t next_ = 0;
    long frames_left_ = 0;
    std::vector<std::string> taps_;
    bool finished_ = false;
    bool quit_ = false;
};

// Steps the world one frame, releasing buttons given as taps after it (shared by the runner and
// the test harness so both mean the same by "press").
void step_with_taps(World& world, double dt, std::vector<std::string>& taps);
void press_button(World& world, std::string_view name);
void release_button(World& world, std::string_view name);
void aim_view(World& world, std::string_view object_path);
// A finger down on the centre of the shown widget at `widget_path`, lifted after one frame; false
// (and nothing touched) when the widget is not shown. Traced as "tap".
bool tap_widget(World& world, std::string_view widget_path);
// Runs `Component.Method` of the object at `object_path` with an optional argument, as a bound
// button would. Traced as "call"; false (with a warning) when there is no such operation.
bool call_operation(World& world, std::string_view object_path, std::string_view method,
                    std::string_view argument = {});
void teleport_player(World& world, float x, float y, float z);

}  // namespace ld
