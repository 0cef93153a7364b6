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

// A wait or a run lasts at most a day of game time, and at most this many frames, so that every
// count of frames fits.
constexpr double kMaxScriptSeconds = 86400.0;
constexpr double kMaxScriptFrames = 1e8;
// "clock advance" moves the wall clock at most a hundred years either way.
constexpr double kMaxClockStep = 100 * 365.25 * 86400;

// Parses a script; an unknown command or a bad argument is an error naming the line.
bool parse_script(std::string_view text, const std::string& file, Script& out, std::string& error);

}  // namespace ld
