// Frame cost of the interface for the phone layout (the ui_test scene: stick, look pad, six action
// buttons, slider, texts) with two fingers down: the moving stick laid out and drawn again,
// hit-testing; and the same frame with no finger, which lays out and draws nothing.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/input/DesktopInput.h"
#include "platform/io/SceneManager.h"
#include "platform/render/Screen.h"

namespace {

void finger(ld::World& world, Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ld::feed_platform_event(world, e);
}

void BM_InterfaceFrame(benchmark::State& state) {
    ld::World world;
    world.service<ld::Screen>().set_size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!world.scenes().load_now("ui_test")) {
        state.SkipWithError("the ui_test scene does not load");
        return;
    }
    finger(world, SDL_FINGERDOWN, 1, 0.15f, 0.7f);  // on the stick
    finger(world, SDL_FINGERDOWN, 2, 0.7f, 0.4f);   // on the look pad
    world.step(1.0 / 60.0);
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.01f;
        finger(world, SDL_FINGERMOTION, 1, 0.15f + 0.05f * std::sin(t), 0.7f);
        finger(world, SDL_FINGERMOTION, 2, 0.7f + 0.1f * std::cos(t), 0.4f);
        ld::begin_platform_input_frame(world);
        world.step(1.0 / 60.0);
    }
}
BENCHMARK(BM_InterfaceFrame)->Args({800, 500})->Args({2400, 1080})->Unit(benchmark::kMicrosecond);

// A frame in which nothing on the interface changes: nothing is laid out or drawn again.
void BM_InterfaceFrameUnchanged(benchmark::State& state) {
    ld::World world;
    world.service<ld::Screen>().set_size(800, 500);
    if (!world.scenes().load_now("ui_test")) {
        state.SkipWithError("the ui_test scene does not load");
        return;
    }
    for (int i = 0; i < 3; ++i) world.step(1.0 / 60.0);
    for (auto _ : state) {
        ld::begin_platform_input_frame(world);
        world.step(1.0 / 60.0);
    }
}
BENCHMARK(BM_InterfaceFrameUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
