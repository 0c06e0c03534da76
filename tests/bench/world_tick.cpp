// One world tick of a full system (`frame::move_world`: the approach settings, the clock
// advance with its traffic spawn check and the whole mission-script run: time, watched
// values, crossed days, the actions, the approaches and the present missions) over the
// synthetic floppy installation's loop state, with 41 ships and 20 bodies in the navigator
// and a script runtime whose engine runs no script. Run the release build on one core,
// against the 4 ms budget of a frame's main-loop work:
//   taskset -c 2 build/release/tests/bench/bench_world_tick
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/frame/world_tick.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/live_world.hpp"
#include "support/npc/ships.hpp"
#include "support/script/script_builder.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

namespace nav_test = orv_test::navigation;

void BM_WorldTickFullSystem(benchmark::State& state) {
    const std::filesystem::path saves =
        std::filesystem::temp_directory_path() / ("orv-bench-world-tick-" + std::to_string(::getpid()));
    std::filesystem::create_directories(saves);
    orv_test::app::Loop loop = orv_test::app::loop_state(saves);
    if (!loop.state) {
        state.SkipWithError("no synthetic installation");
        return;
    }
    orvane::RunState& s = *loop.state;
    std::vector<orvane::navigation::Body> bodies;
    for (std::int64_t i = 0; i < 20; ++i)
        bodies.push_back(nav_test::body({.kind = i % 4 == 3 ? nav_test::Kind::Station : nav_test::Kind::Planet,
                                         .position = {i * 40'000'000, 0, 0}, .name = "Sorrel " + std::to_string(i)}));
    s.navigator = nav_test::navigator_of(std::move(bodies));
    for (std::uint32_t i = 0; i < 41; ++i) {
        s.navigator->ships.push_back(orv_test::npc::ship_in(orv_core::npc::State::Transit, orv_core::npc::Role::Trader,
                                                            {static_cast<std::int64_t>(i) * 50'000, 0, 0}));
        s.navigator->ships.back().id = i + 1;
    }
    orv_test::script::Mission m;
    m.states = {orv_test::script::State{orv_test::script::Code().end(), {}}};
    auto loaded = orv_test::script::load_script({m});
    s.scripts = orvane::scripts::Assets{.image = std::move(loaded.image), .stories = {}, .journal = {}, .queries = {}};

    const orv_content::CacheLookup lookup(*s.cache);
    std::ostringstream errors;
    const orvane::frame::WorldFrame frame{.step = 0.02, .units = 994, .focused = true};
    orvane::frame::move_world(s, lookup, frame, errors);
    if (!s.player.scripts || !errors.str().empty()) state.SkipWithError("the runtime did not start");
    for (auto _ : state) benchmark::DoNotOptimize(orvane::frame::move_world(s, lookup, frame, errors));
    std::filesystem::remove_all(saves);
}
BENCHMARK(BM_WorldTickFullSystem)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
