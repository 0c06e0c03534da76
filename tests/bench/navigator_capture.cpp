// The navigator's capture into a save record and its restore, which the main thread runs
// for every save and load: the busy navigator of the capture tests (ships, traffic,
// markets, offers, boards, a deadline, a script site and canister), with 0 or 200 more
// ships under way. The restore regenerates the system from the cache each time.
#include "orvane/navigation/navigator_save.hpp"

#include "support/navigation/capture_world.hpp"
#include "support/npc/ships.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace orvane::navigation;

Navigator scenario(const orv_test::navigation::Payloads& cache, std::int64_t more_ships) {
    Navigator n = orv_test::navigation::busy_navigator(cache);
    for (std::int64_t i = 0; i < more_ships; ++i) {
        auto s = orv_test::npc::ship_in(orv_core::npc::State::Transit, orv_core::npc::Role::Trader,
                                        {1'000'000 * i, 2'000'000, -3'000'000});
        s.id = static_cast<std::uint32_t>(100 + i);
        n.ships.push_back(s);
    }
    n.sync_object_slots();
    return n;
}

void BM_SaveState(benchmark::State& state) {
    const auto cache = orv_test::navigation::capture_cache();
    const Navigator n = scenario(cache, state.range(0));
    for (auto _ : state) {
        NavigatorSave record = n.save_state();
        benchmark::DoNotOptimize(record.ships.data());
    }
}
BENCHMARK(BM_SaveState)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_FromSave(benchmark::State& state) {
    const auto cache = orv_test::navigation::capture_cache();
    const NavigatorSave record = scenario(cache, state.range(0)).save_state();
    if (!Navigator::from_save(cache, record)) std::abort();
    for (auto _ : state) {
        auto n = Navigator::from_save(cache, record);
        benchmark::DoNotOptimize(n.ok());
    }
}
BENCHMARK(BM_FromSave)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
