// Frame cost of the animation and audio services for a house's worth of animated objects and
// sounds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace {

// Idle loops a 2 s swing and Open turns the leaf to -95 degrees in 0.8 s, with the "open" flag
// choosing between them. The track paths "Leaf" and "Leaf/Knob" match the child names that
// BM_Animators gives each door, so names and paths must change together.
constexpr const char* kController = R"({
  "parameters": [{"name": "open", "type": "bool"}],
  "states": [
    {"name": "Idle", "clip": {"loop": true, "length": 2, "tracks": [
      {"path": "Leaf", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 40, 0]], [2, [0, 0, 0]]]},
      {"path": "Leaf/Knob", "property": "position", "interpolation": "linear",
       "keys": [[0, [0, 0, 0]], [2, [0, 0.1, 0]]]}],
      "events": [{"time": 1, "method": "Stop"}]}},
    {"name": "Open", "clip": {"tracks": [
      {"path": "Leaf", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.8, [0, -95, 0]]]}]}}],
  "transitions": [
    {"from": "Idle", "to": "Open", "conditions": [{"parameter": "open"}], "duration": 0.2},
    {"from": "Open", "to": "Idle", "conditions": [{"parameter": "open", "is": false}], "duration": 0.2}]})";

void BM_Animators(benchmark::State& state) {
    ld::World world;
    std::string error;
    // Stored under the same name that each door loads below, so all the doors ask for one
    // controller parsed before timing starts.
    world.assets().put("animations/bench", ld::AnimatorController::parse(
                                               world.assets(), kController, "bench.json", error));
    std::vector<ld::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        ld::Object& door = world.create_object("Door" + std::to_string(i));
        ld::Object& leaf = world.create_object("Leaf", &door);
        world.create_object("Knob", &leaf);
        door.add_component<ld::AudioSource>();
        auto& anim = door.add_component<ld::Animator>();
        anim.controller = world.assets().load<ld::AnimatorController>("animations/bench");
        animators.push_back(&anim);
    }
    int frame = 0;
    // The counter is raised before the test, so flips fall on frames 60, 120 and so on. With 50
    // doors, numbers 0, 10, 20, 30 and 40 flip; with 300 doors, 30 do. Each 0.2 s transition then
    // spans about 12 frames.
    for (auto _ : state) {
        // A door in ten changes its mind every second.
        if (++frame % 60 == 0)
            for (size_t i = 0; i < animators.size(); i += 10)
                animators[i]->set_bool("open", !animators[i]->get_bool("open"));
        world.step(1.0 / 60.0);
    }
    // One item is one door for one frame, which makes the rates for 50 and 300 doors comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Animators)->Arg(50)->Arg(300);

void BM_PlacedSounds(benchmark::State& state) {
    ld::World world;
    world.create_object("Camera").add_component<ld::Camera>();
    // One second of mono sound at 44,100 Hz. A step of 0.05 radians per sample gives a tone of
    // about 351 Hz, and the peak of 8000 stays well inside the 16-bit range.
    std::vector<int16_t> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(8000 * std::sin(0.05 * static_cast<double>(i)));
    auto clip = ld::AudioClip::from_samples(44100, 1, std::move(samples));
    for (int i = 0; i < state.range(0); ++i) {
        ld::Object& o = world.create_object("Source" + std::to_string(i));
        // Sources stand on a circle of 5 m, 0.3 radians apart, about 21 to a turn, so 100 of them
        // go round nearly five times.
        o.set_position({std::cos(i * 0.3f) * 5.0f, 0.0f, std::sin(i * 0.3f) * 5.0f});
        auto& s = o.add_component<ld::AudioSource>();
        s.clip = clip;
        // The clip lasts one second, or 60 frames, so without looping the sources would run out
        // early in the timed loop.
        s.loop = true;
        s.spatial_blend = 1.0f;
        s.play();
    }
    for (auto _ : state) world.step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlacedSounds)->Arg(16)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
