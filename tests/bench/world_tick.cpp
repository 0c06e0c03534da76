// The world's part of a frame in a full system: 20 bodies (a star, planets, stations and
// starports) and 41 ships (the traffic spawn's limit: traders in transit, ships holding,
// pirates attacking, half of them bound to a station) over the synthetic floppy
// installation's loop state.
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
#include "support/navigation/live_world.hpp"
#include "support/npc/ships.hpp"
#include "support/script/script_builder.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

namespace nav = orvane::navigation;
namespace npc = orv_core::npc;
namespace nav_test = orv_test::navigation;

nav::Navigator full_system() {
    std::vector<nav::Body> bodies;
    for (std::int64_t i = 0; i < 20; ++i) {
        const auto kind = i == 0 ? nav::Kind::Star : i % 5 == 0 ? nav::Kind::Station : i % 7 == 0 ? nav::Kind::Starport
                                                                                                  : nav::Kind::Planet;
        bodies.push_back(nav_test::body({.kind = kind, .position = {i * 900'000'000, i * 40'000'000, -i * 70'000'000},
                                         .radius = 3'000'000 + i * 100'000, .name = "Sorrel " + std::to_string(i),
                                         .slot = static_cast<std::uint32_t>(20 + i)}));
    }
    nav::Navigator n = nav_test::navigator_of(std::move(bodies));
    // The visit's traffic is spawned already: the spawn, once a visit, would replace these
    // ships with its own few on the first tick.
    n.spawned = n.system_index;
    for (std::uint32_t i = 0; i < 41; ++i) {
        const auto state = i % 3 == 0 ? npc::State::Attack : i % 3 == 1 ? npc::State::Transit : npc::State::Hold;
        const std::int64_t k = i;
        npc::NpcShip s = orv_test::npc::ship_in(state, i % 4 == 0 ? npc::Role::Pirate : npc::Role::Trader,
                                                {k * 700'000, -k * 300'000, 5'000'000 + k * 90'000});
        s.id = i + 1;
        s.hostile = state == npc::State::Attack;
        s.limits = orv_test::npc::ship_spec().limits;
        s.station = i % 2 == 0 ? std::optional<std::uint64_t>(5 * (1 + i % 3)) : std::nullopt;
        s.missile_rng = {0x1234 + i, 0x9876};
        s.think_tics = i * 1200;
        n.ships.push_back(s);
    }
    return n;
}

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

void BM_WorldTickFullSystem(benchmark::State& state) {
    const Saves saves;
    orv_test::app::Loop loop = orv_test::app::loop_state(saves.path);
    if (!loop.state) {
        state.SkipWithError("no synthetic installation");
        return;
    }
    orvane::RunState& s = *loop.state;
    s.navigator = full_system();
    if (!load_scripts(s, state.range(0) != 0)) {
        state.SkipWithError("the installation's mission scripts do not load");
        return;
    }

    const orv_content::CacheLookup lookup(*s.cache);
    std::ostringstream errors;
    orvane::frame::move_world(s, lookup, kFrame, errors);
    if (!s.player.scripts || !errors.str().empty()) state.SkipWithError("the runtime did not start");
    for (auto _ : state) benchmark::DoNotOptimize(orvane::frame::move_world(s, lookup, kFrame, errors));
    state.counters["ships"] = static_cast<double>(s.navigator->ships.size());
    state.counters["missions"] = static_cast<double>(s.scripts->image.mission_count());
    if (!errors.str().empty()) state.SkipWithError(errors.str().c_str());
}
BENCHMARK(BM_WorldTickFullSystem)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WorldStepFullSystem(benchmark::State& state) {
    const Saves saves;
    orv_test::app::Loop loop = orv_test::app::loop_state(saves.path);
    if (!loop.state) {
        state.SkipWithError("no synthetic installation");
        return;
    }
    orvane::RunState& s = *loop.state;
    const nav::Navigator start = full_system();
    s.navigator = start;
    if (!load_scripts(s, true)) {
        state.SkipWithError("the installation's mission scripts do not load");
        return;
    }
    s.player.mode = orvane::flight::Mode::Flight;
    s.player.hull = {400, 400};
    s.world_order.docked_before = false;

    const orv_content::CacheLookup lookup(*s.cache);
    std::ostringstream errors;
    const orvane::frame::WorldContext world{.units = kFrame.units, .step = kFrame.step, .focused = true};
    orvane::frame::move_world(s, lookup, kFrame, errors);
    if (!s.player.scripts || !errors.str().empty()) state.SkipWithError("the runtime did not start");
    std::size_t ships = 0;
    for (auto _ : state) {
        *s.navigator = start;
        benchmark::DoNotOptimize(orvane::frame::move_world(s, lookup, kFrame, errors));
        if (auto done = orvane::frame::world_order(s, world); !done) {
            state.SkipWithError(done.error().text.c_str());
            break;
        }
        ships += s.navigator->ships.size();
    }
    state.counters["ships"] = benchmark::Counter(static_cast<double>(ships), benchmark::Counter::kAvgIterations);
    state.counters["alive"] = s.player.death ? 0 : 1;
    if (!errors.str().empty()) state.SkipWithError(errors.str().c_str());
}
BENCHMARK(BM_WorldStepFullSystem)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
