#pragma once
// Scripts drive a run the way a player would, one command a line:
//   wait SECONDS | frames N | press BUTTON | hold BUTTON | release BUTTON | axis NAME VALUE
//   key NAME down|up | aim OBJECT-PATH | teleport X Y Z | scene NAME | quit
// "#" starts a comment. "press" holds a button for exactly one frame.
#include <string>
#include <string_view>
#include <vector>

namespace ld {

struct ScriptCommand {
    enum class Op { Wait, Frames, Press, Hold, Release, Axis, Key, Aim, Teleport, Scene, Quit };
    Op op = Op::Wait;
    int line = 0;
    std::string name;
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

// Parses a script; an unknown command or a bad argument is an error naming the line.
bool parse_script(std::string_view text, const std::string& file, Script& out, std::string& error);

}  // namespace ld
