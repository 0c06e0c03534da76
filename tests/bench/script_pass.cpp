// The mission scripts' per-frame pass through the game's bridge (snapshot, hooks, the
// time step and the watched values, the leftover stored back) over a runtime whose engine
// runs no script, with 41 ships and 20 bodies in the navigator: the cost that every frame
// pays before any script does anything.
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "support/npc/ships.hpp"
#include "support/script/script_builder.hpp"
#include "support/scripts/world.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

namespace {

using orv_test::script::Code;
using orv_test::script::Mission;
using orv_test::script::State;

void BM_ScriptPassEmptyEngine(benchmark::State& state) {
    orv_test::scripts::ScriptWorld w;
    w.nav.bodies.resize(20, w.nav.bodies[1]);
    w.nav.ships.clear();
    for (std::uint32_t i = 0; i < 41; ++i) {
        w.nav.ships.push_back(orv_test::npc::ship_in(orv_core::npc::State::Transit, orv_core::npc::Role::Trader,
                                                     {static_cast<std::int64_t>(i) * 50'000, 0, 0}));
        w.nav.ships.back().id = i + 1;
    }
    Mission m;
    m.states = {State{Code().end(), {}}};
    auto loaded = orv_test::script::load_script({m});
    const orvane::scripts::Assets assets{.image = std::move(loaded.image), .stories = {}, .journal = {}, .queries = {}};
    orvane::scripts::Pass pass;
    orvane::scripts::with_all(w.world, assets, pass);
    if (!w.player.scripts || !w.errors.str().empty()) state.SkipWithError("the runtime did not start");
    for (auto _ : state) {
        auto posted = orvane::scripts::with_all(w.world, assets, pass);
        benchmark::DoNotOptimize(posted);
    }
}
BENCHMARK(BM_ScriptPassEmptyEngine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
