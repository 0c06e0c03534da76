// The effects table at its fullest: one tick over 114 live effects (debris and hulks
// falling toward a body, clouds fading), and a 30-effect burst into an emptied table.
#include "orv_core/npc/effects.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using orv_core::effects::Effect;
using orv_core::effects::Effects;
using orv_core::effects::Kind;

Effect falling(Kind kind, std::int64_t i) {
    Effect e;
    e.kind = kind;
    e.position = {i * 100000, -i * 50000, 3000000};
    e.velocity = {97.0703125 * static_cast<double>(i), 0, -97.0703125};
    e.forward = {0, 0, 1};
    e.up = {0, 1, 0};
    e.countdown = -1;
    e.parent = orv_core::effects::Parent{{0, 0, 0}, 0x00304000};
    return e;
}

void BM_TickFullTable(benchmark::State& state) {
    Effects table = Effects::create();
    for (std::int64_t i = 1; i <= 114; ++i) {
        Effect e = falling(i % 3 == 0 ? Kind::Derelict : Kind::Debris, i);
        if (i % 3 == 1) {
            e.kind = Kind::Cloud;
            e.parent.reset();
            e.life = ~std::uint64_t{0} / 2;
            e.exit = true;
        }
        table.push(e);
    }
    orv_core::RandomState rng{1, 2};
    for (auto _ : state) benchmark::DoNotOptimize(table.tick(994, {0, 0, 0}, rng));
}
BENCHMARK(BM_TickFullTable);

void BM_PushBurst30(benchmark::State& state) {
    const std::vector<Effect> burst(30, falling(Kind::Debris, 1));
    Effects table = Effects::create();
    for (auto _ : state) {
        table.clear();
        benchmark::DoNotOptimize(table.push_burst(burst));
    }
}
BENCHMARK(BM_PushBurst30);

}  // namespace

BENCHMARK_MAIN();
