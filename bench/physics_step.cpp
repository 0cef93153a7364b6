// One frame of 0.02 s (one physics step) of the house: the components' fixed steps (the capsule's
// walk), the physics step with its contact and trigger callbacks, the hunter's agent, and a look
// ray, a roof test and the hunter's line cast as the game makes them each frame.
#include <benchmark/benchmark.h>

#include "physics_house.h"

namespace ld::bench {
namespace {

void BM_HouseFrameWithOnePhysicsStep(benchmark::State& state) {
    HouseWorld house;
    World& w = *house.world;
    w.service<Navigation>().bake();
    Physics& physics = w.service<Physics>();
    for (int i = 0; i < 100; ++i) w.step(0.02);  // things settle
    Object* player = w.find("Player");
    Object* hunter = w.find("Hunter");
    for (auto _ : state) {
        w.step(0.02);
        const Vec3 eye = player->position() + Vec3(0, 0.7f, 0);
        benchmark::DoNotOptimize(physics.raycast(eye, player->forward(), 1.8f));
        benchmark::DoNotOptimize(physics.raycast(eye, {0, 1, 0}, 1.0f));
        benchmark::DoNotOptimize(physics.linecast(hunter->position() + Vec3(0, 0.6f, 0), player->position()));
    }
    state.counters["static_colliders"] = house.static_colliders;
    state.counters["mesh_triangles"] = house.mesh_triangles;
    state.counters["bodies"] = house.bodies;
}
BENCHMARK(BM_HouseFrameWithOnePhysicsStep)->Unit(benchmark::kMicrosecond);

// The physics step alone: Bullet's step, the sync both ways and the contact bookkeeping.
void BM_HousePhysicsStepAlone(benchmark::State& state) {
    HouseWorld house;
    World& w = *house.world;
    w.service<Navigation>().bake();
    Physics& physics = w.service<Physics>();
    for (int i = 0; i < 100; ++i) w.step(0.02);
    w.time().set_in_fixed(true);
    for (auto _ : state) physics.fixed_step();
    w.time().set_in_fixed(false);
}
BENCHMARK(BM_HousePhysicsStepAlone)->Unit(benchmark::kMicrosecond);

// Ray casts through the house, as the look ray makes them.
void BM_HouseRaycast(benchmark::State& state) {
    HouseWorld house;
    World& w = *house.world;
    Physics& physics = w.service<Physics>();
    w.step(0.02);
    float a = 0.0f;
    for (auto _ : state) {
        a += 0.37f;
        benchmark::DoNotOptimize(physics.raycast({0, 1.6f, 0}, {std::cos(a), -0.1f, std::sin(a)}, 20.0f));
    }
}
BENCHMARK(BM_HouseRaycast)->Unit(benchmark::kMicrosecond);

// The movement controller's ground probe: a ball the capsule's size cast down from its centre,
// made for the player (its own capsule never tested) and, for comparison, for nobody.
void BM_GroundProbeFromInsideTheCapsule(benchmark::State& state) {
    HouseWorld house;
    World& w = *house.world;
    Physics& physics = w.service<Physics>();
    for (int i = 0; i < 50; ++i) w.step(0.02);
    Object* player = w.find("Player");
    auto* cc = player->get_component<CharacterController>();
    const Object* self = state.range(0) ? player : nullptr;
    state.SetLabel(self ? "asked by the player" : "asked by nobody");
    for (auto _ : state)
        benchmark::DoNotOptimize(physics.sphere_cast(player->position(), cc->radius, -kUp, cc->height / 2.0f,
                                                     LayerMask::everything(), QueryTriggers::Ignore, self));
}
BENCHMARK(BM_GroundProbeFromInsideTheCapsule)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ld::bench

BENCHMARK_MAIN();
