// The world's part of a frame in the busy system of support/navigation/busy_system.hpp
// (20 bodies, 41 ships) over the synthetic floppy installation's loop state.
//   - BM_WorldTickFullSystem: one world tick (`frame::move_world`: the approach settings,
//     the clock advance with its traffic spawn check and the whole mission-script run:
//     time, watched values, crossed days, the actions, the approaches and the present
//     missions). Argument 0: a script runtime whose engine runs no script; 1: the
//     installation's mission scripts as the start-up loads them (every mission of the
//     table scheduled on each run).
//   - BM_WorldStepFullSystem: the whole world step of a frame in flight with the
//     installation's mission scripts: the world tick, then the world order (the station
//     traffic, the ship tick of the 41 ships, police, the scoop and the dust, the ship and
//     missile events, the ship systems, the lasers). Each iteration starts from the same
//     navigator, so its copy is part of the figure.
// Run the release build on one core, against the 4 ms budget of a frame's main-loop work:
//   taskset -c 2 build/release/tests/bench/bench_world_tick --benchmark_repetitions=5
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/frame/world_order.hpp"
#include "orvane/frame/world_tick.hpp"
#include "orvane/scripts/assets.hpp"
#include "support/app/run_state.hpp"
#include "support/navigation/busy_system.hpp"
#include "support/script/script_builder.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

// A saves folder of this process, removed with the object.
struct Saves {
    Saves()
        : path(std::filesystem::temp_directory_path() / ("orv-bench-world-tick-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~Saves() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// The installation's mission scripts (`with_scripts`) or a runtime that runs none.
bool load_scripts(orvane::RunState& s, bool with_scripts) {
    if (with_scripts) {
        s.scripts = orvane::scripts::Assets::load(orv_content::CacheLookup(*s.cache));
        return s.scripts.has_value();
    }
    orv_test::script::Mission m;
    m.states = {orv_test::script::State{orv_test::script::Code().end(), {}}};
    auto loaded = orv_test::script::load_script({m});
    s.scripts = orvane::scripts::Assets{.image = std::move(loaded.image), .stories = {}, .journal = {}, .queries = {}};
    return true;
}

constexpr orvane::frame::WorldFrame kFrame{.step = 0.02, .units = 994, .focused = true};

// The synthetic installation's loop state over the busy system. `load` puts the system and
// the scripts in, `start` runs the world tick that starts the script runtime; each tells
// the benchmark why it cannot run and answers false.
struct FullSystem {
    Saves saves;
    orv_test::app::Loop loop = orv_test::app::loop_state(saves.path);
    std::ostringstream errors;

    orvane::RunState& s() { return *loop.state; }

    bool load(benchmark::State& bench, bool with_scripts) {
        if (!loop.state) {
            bench.SkipWithError("no synthetic installation");
            return false;
        }
        s().navigator = orv_test::navigation::busy_system();
        if (!load_scripts(s(), with_scripts)) {
            bench.SkipWithError("the installation's mission scripts do not load");
            return false;
        }
        return true;
    }

    bool start(benchmark::State& bench, const orv_content::CacheLookup& lookup) {
        orvane::frame::move_world(s(), lookup, kFrame, errors);
        if (s().player.scripts && errors.str().empty()) return true;
        bench.SkipWithError("the runtime did not start");
        return false;
    }
};

void BM_WorldTickFullSystem(benchmark::State& state) {
    FullSystem w;
    if (!w.load(state, state.range(0) != 0)) return;
    orvane::RunState& s = w.s();
    const orv_content::CacheLookup lookup(*s.cache);
    if (!w.start(state, lookup)) return;
    for (auto _ : state) benchmark::DoNotOptimize(orvane::frame::move_world(s, lookup, kFrame, w.errors));
    state.counters["ships"] = static_cast<double>(s.navigator->ships.size());
    state.counters["missions"] = static_cast<double>(s.scripts->image.mission_count());
    if (!w.errors.str().empty()) state.SkipWithError(w.errors.str().c_str());
}
BENCHMARK(BM_WorldTickFullSystem)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WorldStepFullSystem(benchmark::State& state) {
    FullSystem w;
    if (!w.load(state, true)) return;
    orvane::RunState& s = w.s();
    const orvane::navigation::Navigator start = *s.navigator;
    s.player.mode = orvane::flight::Mode::Flight;
    s.player.hull = {400, 400};
    s.world_order.docked_before = false;

    const orv_content::CacheLookup lookup(*s.cache);
    if (!w.start(state, lookup)) return;
    const orvane::frame::WorldContext world{.units = kFrame.units, .step = kFrame.step, .focused = true};
    std::size_t ships = 0;
    for (auto _ : state) {
        *s.navigator = start;
        benchmark::DoNotOptimize(orvane::frame::move_world(s, lookup, kFrame, w.errors));
        if (auto done = orvane::frame::world_order(s, world); !done) {
            state.SkipWithError(done.error().text.c_str());
            break;
        }
        ships += s.navigator->ships.size();
    }
    state.counters["ships"] = benchmark::Counter(static_cast<double>(ships), benchmark::Counter::kAvgIterations);
    state.counters["alive"] = s.player.death ? 0 : 1;
    if (!w.errors.str().empty()) state.SkipWithError(w.errors.str().c_str());
}
BENCHMARK(BM_WorldStepFullSystem)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
