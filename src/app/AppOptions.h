#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ld {

class World;

// What the command line asked for; shared by the window and the headless runner.
struct AppOptions {
    bool headless = false;
    std::string scene;           // empty: the first scene of the build list
    std::optional<long> frames;
    std::optional<double> seconds;
    double dt = 1.0 / 60.0;      // headless frame time
    std::optional<uint64_t> seed;
    std::string script;
    std::string trace;
    bool print_trace = false;
    std::string print_only;      // with print_trace: a comma-separated list of event types
    std::string store_dir;       // empty: LASTDAY_STORE_DIR, else the user's data folder
    std::string content_dir;     // empty: the build's content folder
    std::string asset_dir;
    std::string log_file;
    std::string screenshot;      // window: render, save the last frame as PNG, exit
    bool show_frame_time = false;
    int quality = -1;            // --quality: 0 low, 1 medium, 2 high; -1 the game chooses
    int width = 0, height = 0;   // window size asked for on the command line
    bool fullscreen = false;
    std::string clock;           // empty: the device's clock; else the wall clock's reading at start
};

// The headless frame time: short enough for any test, long enough that a run's frames can be
// counted, never so long that one frame takes thousands of physics steps.
constexpr double kMinFrameTime = 0.0001;
constexpr double kMaxFrameTime = 1.0;

// Parses argv; on a bad argument returns false with a message for the user.
bool parse_app_options(int argc, char** argv, AppOptions& out, std::string& error);
std::string app_usage();
// The folder of the persistent store: the flag, then LASTDAY_STORE_DIR, then the data folder.
std::string resolve_store_dir(const AppOptions& options);
// Sets the world's wall clock from --clock, when given.
void apply_clock_option(const AppOptions& options, World& world);

}  // namespace ld
