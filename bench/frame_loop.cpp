// The frame loop of the devices floor with nothing pressed, as the game runs it at 60 frames a
// second: plainly, with 1,900 loose items resting beside it, and with 1,000 trap triggers over it
// (the bench scenes of build/<preset>/bench/content). What rests must cost next to nothing, so
// the three stay close. And the lookups the frame makes each time: the drawing camera and the ears.
#include <benchmark/benchmark.h>

#include "platform/audio/Audio.h"
#include "platform/core/World.h"
#include "platform/io/SceneManager.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace {

constexpr const char* kScenes[] = {"devices", "devices_items_1900", "devices_traps_1000"};

void BM_DevicesFrameAtRest(benchmark::State& state) {
    ld::WorldConfig config;
    config.content_dir = LD_BENCH_CONTENT_DIR;
    ld::World world(config);
    const char* scene = kScenes[state.range(0)];
    if (!world.scenes().load_now(scene)) {
        state.SkipWithError("the bench scenes are missing (build the ld_bench_scenes target)");
        return;
    }
    state.SetLabel(scene);
    for (int i = 0; i < 300; ++i) world.step(1.0 / 60.0);  // everything comes to rest
    for (auto _ : state) world.step(1.0 / 60.0);
    auto& physics = world.service<ld::Physics>().impl();
    state.counters["stepped_bodies"] = static_cast<double>(physics.awake_bodies());
    state.counters["parked_bodies"] = static_cast<double>(physics.parked_bodies());
}
BENCHMARK(BM_DevicesFrameAtRest)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Among two thousand objects of three components each: the camera that draws, and where the
// sounds are heard from.
void BM_LookupsAmongManyObjects(benchmark::State& state) {
    ld::World world;
    for (int i = 0; i < 2000; ++i) {
        ld::Object& o = world.create_object("Prop");
        o.add_component<ld::Camera>().set_enabled(false);
        o.add_component<ld::Camera>().set_enabled(false);
        o.add_component<ld::Camera>().set_enabled(false);
    }
    world.create_object("Eyes").add_component<ld::Camera>().depth = 1.0f;
    ld::Audio& audio = world.service<ld::Audio>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ld::Camera::drawing(world));
        benchmark::DoNotOptimize(audio.ears());
    }
}
BENCHMARK(BM_LookupsAmongManyObjects)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
