// The route maps on a dense synthetic galaxy (62 generated stars in every sector): one
// course search to a destination 60 sectors away, at a reach that opens the widest
// neighbour window (25 x 25 sectors), without and with system tables (the stops'
// penalties), and at a reach of two sectors, for a ship whose every leg burns one tonne;
// the counters give the stops of the course and the stars expanded. And the stars of the
// route map at its widest zoom (2^-13), the first time (sectors generated) and once they
// are cached. Each search is held to its goal of 50 ms beside the same run's baseline.
#include "orvane/maps/course.hpp"
#include "orvane/maps/course_limits.hpp"
#include "orvane/maps/enhanced_map.hpp"

#include "support/world/galaxy_blob.hpp"
#include "support/world/system_block.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

namespace {

namespace sector = orv_core::sector;
using orvane::course::Stop;

struct Dense {
    orv_test::world::GalaxyBlob blob;
    std::vector<std::uint8_t> system_bytes = orv_test::world::SystemBlock(329).bytes();
    sector::Tables stars;
    orv_core::galaxy::Tables systems;

    Dense()
        : blob(orv_test::world::GalaxyBlob().fill_density(255)),
          stars(*sector::Tables::from_bytes(blob.bytes())),
          systems(*orv_core::galaxy::Tables::from_bytes(system_bytes)) {}

    Stop first(std::uint32_t x, std::uint32_t y) const { return orvane::course::stop_of(x, y, 0, stars.stars(x, y).at(0)); }
};

const Dense& dense() {
    static const Dense d;
    return d;
}

// Whole sectors and a little: 11 of them make n = range / w + 1 = 12, the widest window.
std::int32_t reach_of(std::int64_t sectors) {
    return sector::distance({0, 0, 0}, {static_cast<std::int32_t>(sectors * 65536 + 4096), 0, 0});
}

const orvane::course::LegFuel kOneTonne = [](std::int32_t) { return std::optional<std::int32_t>(1); };

void BM_PlotInGalaxy(benchmark::State& state) {
    const Dense& d = dense();
    const Stop from = d.first(5000, 5000);
    const Stop to = d.first(5060, 5020);
    const auto* systems = state.range(0) ? &d.systems : nullptr;
    const std::int32_t range = reach_of(state.range(1));
    std::size_t stops = 0;
    const orv_bench::AgainstBaseline timed;
    for (auto _ : state) {
        auto outcome = orvane::course::plot_in_galaxy(d.stars, systems, from, to, range, kOneTonne);
        const auto* course = std::get_if<std::vector<Stop>>(&outcome);
        stops = course ? course->size() : 0;
        benchmark::DoNotOptimize(outcome);
    }
    timed.finish(state, 50.0);
    // The same search once more, counting the stars it expands.
    std::uint64_t expanded = 0;
    (void)orvane::course::plot_in_galaxy(d.stars, systems, from, to, range, kOneTonne, orvane::course::Limits{}, &expanded);
    state.counters["stops"] = static_cast<double>(stops);
    state.counters["expanded"] = static_cast<double>(expanded);
}
BENCHMARK(BM_PlotInGalaxy)
    ->Args({0, 11})
    ->Args({1, 11})
    ->Args({0, 2})
    ->ArgNames({"systems", "reach"})
    ->Unit(benchmark::kMillisecond);

void BM_PlotsWidestZoom(benchmark::State& state) {
    const Dense& d = dense();
    const bool cached = state.range(0) != 0;
    orvane::enhanced_map::EnhancedMap warm(d.first(5000, 5000).position, 0);
    warm.scale = orvane::enhanced_map::EnhancedMap::kMinScale;
    std::size_t count = 0;
    for (auto _ : state) {
        if (cached) {
            count = warm.plots(d.stars).size();
        } else {
            orvane::enhanced_map::EnhancedMap map(d.first(5000, 5000).position, 0);
            map.scale = orvane::enhanced_map::EnhancedMap::kMinScale;
            count = map.plots(d.stars).size();
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["stars"] = static_cast<double>(count);
}
BENCHMARK(BM_PlotsWidestZoom)->Arg(0)->Arg(1)->ArgNames({"cached"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
