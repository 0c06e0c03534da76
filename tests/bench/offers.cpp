// The hyperspace and military desk's work on the synthetic payloads of the offers
// scenario: one frame of transit (`transit_step`, which regenerates the bodies once a
// game second of clock movement, so on every frame of a transit), and the military desk
// of a station (`military_offers`), whose strike search around the base system lists 81
// sectors (30.00 light years is 3 sectors each way: 9 x 9).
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
    for (std::uint32_t r = 0; r < 8; ++r) w.systems.default_record(r).population = 5;
    return w.payloads();
}

void BM_TransitStep(benchmark::State& state) {
    const auto cache = payloads();
    Navigator nav = *Navigator::create(cache);
    for (auto _ : state) {
        // A transit that never runs out: each frame moves the clock by 1/60 s of playback.
        nav.transit = Transit{.remaining = 1e12, .total = 1e12, .stretch = 1};
        benchmark::DoNotOptimize(nav.transit_step(cache, 1.0 / 60));
    }
}
BENCHMARK(BM_TransitStep);

void BM_MilitaryOffers(benchmark::State& state) {
    const auto cache = payloads();
    Navigator nav = *Navigator::create(cache);
    for (auto _ : state) benchmark::DoNotOptimize(nav.military_offers(cache, 2, 5000));
}
BENCHMARK(BM_MilitaryOffers);

}  // namespace

BENCHMARK_MAIN();
