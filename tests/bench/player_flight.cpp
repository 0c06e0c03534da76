// The player's DOS-engine flight: a free-flight frame (`step`, which prepares, then the
// write-back `apply`) and a surface-frame frame (`step_landing`) above a planet of the
// stand-in shapes, far from its terrain and touching it.
#include "orvane/flight/flight.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "support/player/landing_world.hpp"
#include "support/player/records.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

namespace {

using orvane::original_flight::OriginalFlight;

void BM_StepAndApply(benchmark::State& state) {
    orvane::flight::Flight record = orv_test::player::system_record({100, -50, 2000}, {0, 0, 1});
    OriginalFlight s = OriginalFlight::from_flight(record, orv_test::player::hull(16000, -4000, 2));
    const orvane::input::OriginalKeyState keys = orv_test::player::keys({orvane::input::WindowKey::Enter});
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.step(keys, 0.02).ok());
        s.apply(record);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepAndApply);

// The ship `height` below the planet's centre: 150 touches the terrain (the detailed
// surface query runs), 1,000,000 is a near miss of the sphere test.
void BM_StepLanding(benchmark::State& state) {
    const orv_test::player::LandingWorld world;
    const orv_core::surface::Context context = world.context();
    const orv_core::physics::Triple64 centre{1'000'000, 2'000'000, 3'000'000};
    const orvane::input::OriginalKeyState keys = orv_test::player::no_keys();
    orvane::flight::Flight record = orv_test::player::system_record({0, 0, 0}, {0, 0, 0});
    const OriginalFlight start = OriginalFlight::from_flight(record, std::nullopt);
    OriginalFlight s = start;
    for (auto _ : state) {
        state.PauseTiming();
        s = start;
        s.player.motion.position = {centre[0], centre[1], centre[2] - state.range(0)};
        s.player.motion.model = orv_test::player::kShipModel;
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.step_landing(keys, world.planet, centre, 0.02, world.ship, &context).ok());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepLanding)->Arg(150)->Arg(1'000'000);

}  // namespace

BENCHMARK_MAIN();
