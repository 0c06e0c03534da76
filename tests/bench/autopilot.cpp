// The autopilot's frame step on the scenario's system: an approach frame toward the
// station (aim point and guidance only), a final-leg frame (the station's spin read from
// the sine table of the cache on every call, then the orientation match), and an
// approach to the starport with the detour around the moon. The navigator and the flight
// state are left unchanged by these frames, so each iteration runs on the same ones.
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/settings/config.hpp"
#include "support/navigation/autopilot_world.hpp"
#include "support/player/records.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

namespace {

namespace nav = orvane::navigation;
namespace of = orvane::original_flight;
namespace test = orv_test::navigation;

struct Setup {
    test::Payloads cache = test::WorldCache().payloads();
    nav::Navigator n = test::autopilot_world(cache);
    of::OriginalFlight ship =
        of::OriginalFlight::from_flight(orv_test::player::system_record({0, 0, 0}, {0, 0, 0}), std::nullopt);
    orvane::settings::Enhancements switches{};

    explicit Setup(std::size_t target, const nav::Triple64& offset) {
        const auto& at = n.bodies[target].position;
        ship.teleport({at[0] + offset[0], at[1] + offset[1], at[2] + offset[2]});
        n.engage_body(target);
    }
};

void run(benchmark::State& state, Setup& s) {
    for (auto _ : state) {
        auto command = s.n.source_command_with(s.cache, s.ship, s.switches);
        benchmark::DoNotOptimize(command);
    }
}

void BM_AutopilotApproachFrame(benchmark::State& state) {
    Setup s(test::kApStation, {0, 0, 300'000'000});
    run(state, s);
}
BENCHMARK(BM_AutopilotApproachFrame)->Unit(benchmark::kMicrosecond);

void BM_AutopilotFinalLegFrame(benchmark::State& state) {
    Setup s(test::kApStation, {0, 0, 2'000'000});
    s.n.final_leg = true;
    s.n.starport(test::kApStation).request_docking(nav::kPlayerBayKey, false, 0);
    s.n.bodies[test::kApStation].port_byte = 6;
    run(state, s);
}
BENCHMARK(BM_AutopilotFinalLegFrame)->Unit(benchmark::kMicrosecond);

void BM_AutopilotDetourFrame(benchmark::State& state) {
    Setup s(test::kApStarport, {0, 34'000'000'000, 0});
    s.switches.autopilot_waypoint = true;
    run(state, s);
}
BENCHMARK(BM_AutopilotDetourFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
