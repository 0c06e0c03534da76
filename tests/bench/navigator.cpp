// The navigator's per-second work on the synthetic payloads of its scenario test: a body
// regeneration (`refresh`, run once a game second of clock movement, so every frame under
// high time acceleration) of the hand-made system with 40 ships near its bodies, and the
// daily tick over 30 days with three live markets.
#include "orvane/navigation/navigator.hpp"

#include "support/navigation/world_cache.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace orvane::navigation;

orv_test::navigation::Payloads payloads() {
    orv_test::navigation::WorldCache w;
    w.systems.dos_u32(20496, 0x02A3D715);
    w.galaxy.fill_density(255);
    return w.payloads();
}

void BM_Refresh(benchmark::State& state) {
    const auto cache = payloads();
    Navigator nav = *Navigator::create(cache);
    for (std::uint32_t i = 0; i < 40; ++i) {
        orv_core::npc::NpcShip s;
        s.id = i + 1;
        s.role = i % 4 == 0 ? orv_core::npc::Role::Shuttle : orv_core::npc::Role::Trader;
        s.state = i % 4 == 0 ? orv_core::npc::State::Hold : orv_core::npc::State::Transit;
        const Body& near = nav.bodies[i % nav.bodies.size()];
        s.position = {near.position[0] + 1000 * i, near.position[1], near.position[2]};
        s.anchor = near.position;
        nav.ships.push_back(s);
    }
    for (auto _ : state) {
        nav.clock += 1.5;
        nav.refresh(cache);
        benchmark::DoNotOptimize(nav.bodies.data());
    }
}
BENCHMARK(BM_Refresh);

void BM_TickThirtyDays(benchmark::State& state) {
    const auto cache = payloads();
    Navigator start = *Navigator::create(cache);
    for (std::size_t s : {0u, 1u, 2u}) (void)start.market(cache, s);
    for (std::uint32_t c = 0; c < 30; ++c) start.deadlines.push_back({.contract = c, .day = c + 1});
    for (auto _ : state) {
        state.PauseTiming();
        Navigator nav = start;
        nav.clock = 30 * 86400.0 + 1.0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(nav.tick_days(cache));
    }
}
BENCHMARK(BM_TickThirtyDays);

}  // namespace

BENCHMARK_MAIN();
