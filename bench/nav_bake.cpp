// The navigation bake of the house (every static collider, about 300, and 20,000 mesh
// triangles), from scratch and from the cache.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "physics_house.h"

namespace ld::bench {
namespace {

void BM_HouseNavBake(benchmark::State& state) {
    // Built without the loose bodies, player and hunter, since the bake is measured on the fixed
    // house alone.
    HouseWorld house(false);
    Navigation& nav = house.world->service<Navigation>();
    nav.set_cache_dir("");
    for (auto _ : state) benchmark::DoNotOptimize(nav.bake());
    state.counters["source_triangles"] = nav.last_bake().source_triangles;
    state.counters["polygons"] = nav.last_bake().polygons;
}
BENCHMARK(BM_HouseNavBake)->Unit(benchmark::kMillisecond);

void BM_HouseNavFromCache(benchmark::State& state) {
    HouseWorld house(false);
    Navigation& nav = house.world->service<Navigation>();
    const auto dir = std::filesystem::temp_directory_path() / "lastday-bench-navcache";
    nav.set_cache_dir(dir.string());
    // This untimed bake comes after the cache directory is set, so the timed ones can find its
    // result there. The from_cache counter shows whether the last one did.
    nav.bake();
    for (auto _ : state) benchmark::DoNotOptimize(nav.bake());
    state.counters["from_cache"] = nav.last_bake().from_cache ? 1 : 0;
    // Taking an error code keeps a failed removal from throwing once the measurement is over.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_HouseNavFromCache)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ld::bench

BENCHMARK_MAIN();
