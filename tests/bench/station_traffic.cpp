// The station traffic's work on the synthetic system of its scenario test (two stations,
// a starport, stand-in ship descriptions): a whole arrival spawn (`spawn_traffic_with`,
// with the boards made once per visit) and the place boards and jobs alone
// (`generate_boards`).
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/traffic_system.hpp"
#include "support/npc/spawn_world.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace orvane::navigation;

const Triple64 kPlayer{4'000'000'000, 95'000'000, 0};

void BM_SpawnTrafficWith(benchmark::State& state) {
    const auto cache = orv_test::navigation::traffic_cache();
    const auto specs = orv_test::npc::fake_specs();
    const Navigator start = orv_test::navigation::traffic_navigator();
    std::size_t ships = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Navigator nav = start;
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            nav.spawn_traffic_with(cache, specs, kPlayer, {0, 0, 1}, Navigator::kArrivalSpawn, 0));
        ships = nav.ships.size();
    }
    state.counters["ships"] = static_cast<double>(ships);
}
BENCHMARK(BM_SpawnTrafficWith);

void BM_GenerateBoards(benchmark::State& state) {
    const auto cache = orv_test::navigation::traffic_cache();
    Navigator nav = orv_test::navigation::traffic_navigator();
    for (auto _ : state) {
        nav.generate_boards(cache);
        benchmark::DoNotOptimize(nav.boards.size());
    }
}
BENCHMARK(BM_GenerateBoards);

}  // namespace

BENCHMARK_MAIN();
