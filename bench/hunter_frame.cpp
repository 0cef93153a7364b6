// One frame of the hunter's fixture scene with the hunter chasing the player (its sight, state
// machine, navigation, animation, footsteps, door opener and kinematic body), against the same
// frame with the hunter taken out: the difference is the hunter's share of a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/World.h"
#include "platform/io/SceneManager.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/Navigation.h"
#include "player/PlayerRay.h"
#include "threats/Morvek.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_HunterFixtureFrame(benchmark::State& state) {
    const bool with_hunter = state.range(0) != 0;
    ld::World world;
    world.service<ld::Navigation>().set_cache_dir("");
    world.trace().set_recording(false);
    if (!world.scenes().load_now("hunter")) {
        state.SkipWithError("the hunter scene does not load");
        return;
    }
    ld::Object* player = world.find("Player");
    ld::Object* hunter = world.find("Hunter");
    world.step(kFrame);
    // Out of the way of the day cycle's opening, and nobody dies: the chase goes on and on.
    player->get_component<ld::PlayerRay>()->hide = false;
    ld::Morvek* m = hunter->get_component<ld::Morvek>();
    if (with_hunter) {
        m->myEnums = ld::MorvekEnum::Follow;
        m->attackPlayer = false;
    } else {
        world.destroy(*hunter);
    }
    // The player runs from one end of the hall to the other; the hunter keeps after it.
    const ld::Vec3 ends[2] = {{-3.0f, 0.95f, -4.5f}, {-3.0f, 0.95f, 4.5f}};
    int frame = 0, end = 0;
    player->set_position(ends[0]);
    for (int i = 0; i < 120; ++i) world.step(kFrame);
    for (auto _ : state) {
        if (++frame % 150 == 0) player->set_position(ends[end ^= 1]);
        if (with_hunter) {
            m->attackPlayer = false;
            if (m->myEnums != ld::MorvekEnum::Follow) m->myEnums = ld::MorvekEnum::Follow;
        }
        world.step(kFrame);
    }
    if (with_hunter && m->myEnums != ld::MorvekEnum::Follow) state.SkipWithError("the hunter stopped chasing");
}
BENCHMARK(BM_HunterFixtureFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
