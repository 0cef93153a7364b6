/*
 * Wraps one headless World for tests. The constructor copies the options into the world's
 * configuration; a scene is then loaded and step() drives every frame, run_for() included. Input
 * calls act on the world between frames, and press() also queues the button in taps_ for the next
 * step(). Helpers for temporary folders and parsed content scripts stand apart from the harness.
 */
#include "support/Harness.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "platform/input/DeviceInput.h"
#include "platform/io/SceneManager.h"

namespace ld::test {

Harness::Harness(HarnessOptions options) {
    WorldConfig config;
    config.seed = options.seed;
    config.store_dir = options.store_dir;
    // Left empty, the option does not overwrite the folder WorldConfig starts with.
    if (!options.content_dir.empty()) config.content_dir = options.content_dir;
    config.headless = true;
    config.quality = options.quality;
    world_ = std::make_unique<World>(config);
    // Tests choose their frame times; no hitch clamp.
    world_->time().set_max_delta(1000.0f);
    world_->trace().set_recording(options.record_trace);
}

Harness::~Harness() = default;

bool Harness::load_scene(std::string_view name) { return world_->scenes().load_now(name); }

bool Harness::load_scene_file(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::path(LD_TEST_FIXTURE_DIR) / p;
    // The scene is named after the file's stem: "rooms/hall.json" loads as "hall".
    return world_->scenes().load_file_now(p.string(), p.stem().string());
}

bool Harness::load_scene_text(std::string_view json, std::string name) {
    return world_->scenes().load_text_now(json, std::move(name));
}

Asset<Template> Harness::add_template(std::string_view name, std::string_view json) {
    std::string error;
    auto t = Template::from_json(world_->assets(), json, std::string(name) + ".json", error);
    if (!t) {
        ADD_FAILURE_AT(__FILE__, __LINE__);
        return nullptr;
    }
    world_->assets().put(name, t);
    return t;
}

void Harness::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) step_with_taps(*world_, dt, taps_);
}

void Harness::run_for(double seconds, float dt) {
    // Rounds up, so 1.0 s in frames of 0.3 s takes 4 frames and 1.2 s pass. The 1e-6 keeps a
    // quotient a hair above a whole number from adding a frame.
    const int frames = static_cast<int>(std::ceil(seconds / dt - 1e-6));
    step(frames, dt);
}

void Harness::press(std::string_view button) {
    press_button(*world_, button);
    // The button goes down at once; the queued name lets step_with_taps limit it to one frame.
    taps_.emplace_back(button);
}

void Harness::hold(std::string_view button) { press_button(*world_, button); }
void Harness::release(std::string_view button) { release_button(*world_, button); }
void Harness::axis(std::string_view name, float value) { world_->input().controls().set_axis(name, value); }

void Harness::key(std::string_view name, bool down) { world_->service<DeviceInput>().key(name, down); }

void Harness::tap(std::string_view widget_path) { tap_widget(*world_, widget_path); }

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "lastday-test-XXXXXX").string();
    // mkdtemp writes the final name into the buffer it is given, hence the writable string. On
    // failure path_ stays empty and the destructor removes nothing.
    if (char* p = mkdtemp(templ.data())) path_ = p;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

Script content_script(const std::string& file) {
    std::ifstream in(std::string(LD_DEFAULT_CONTENT_DIR) + "/scripts/" + file);
    std::stringstream text;
    text << in.rdbuf();
    Script script;
    std::string error;
    // Reading through rdbuf() leaves the state of `in` alone, so a false `in` here means the file
    // did not open; otherwise the parser's error is reported.
    if (!in || !parse_script(text.str(), file, script, error)) {
        ADD_FAILURE() << file << ": " << (in ? error : "cannot be read");
        return Script{};
    }
    return script;
}

}  // namespace ld::test
