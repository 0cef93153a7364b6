#pragma once
// Scripts drive a run the way a player would, one command a line:
//   wait SECONDS | frames N | press BUTTON | hold BUTTON | release BUTTON | axis NAME VALUE
//   key NAME down|up | aim OBJECT-PATH | teleport X Y Z | scene NAME | quit
// "#" starts a comment. "press" holds a button for exactly one frame.
#include <string>
#include <string_view>
#include <vector>

namespace ld {

class World;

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
void teleport_player(World& world, float x, float y, float z);

}  // namespace ld
