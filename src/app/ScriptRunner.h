#pragma once
// The headless runner's side of a script: it steps the world and does what each command says.
#include <string>
#include <string_view>
#include <vector>

#include "app/Script.h"

namespace ld {

class World;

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
