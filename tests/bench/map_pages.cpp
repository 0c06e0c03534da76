// The galaxy picture page: 320 x 158 star counts (50,560) through the density ramp, with
// the region names, over the synthetic galaxy tables with a filled density map; from the
// cache (the tables read first) and from the tables alone.
#include "baseline.hpp"
#include "orvane/map_pages/builders.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/world/galaxy_blob.hpp"

#include <benchmark/benchmark.h>

#include <utility>

namespace {

namespace pages = orvane::map_pages;

struct World {
    orv_test::navigation::WorldCache world;
    orv_test::navigation::Payloads cache;
    orvane::model_viewer::ModelViewer front;

    World() : world(dense()), cache(world.payloads()), front(front_of(world)) {}

    static orv_test::navigation::WorldCache dense() {
        orv_test::navigation::WorldCache w;
        w.galaxy.fill_density(180);
        return w;
    }
    static orvane::model_viewer::ModelViewer front_of(const orv_test::navigation::WorldCache& w) {
        auto viewer = std::move(*orvane::model_viewer::ModelViewer::from_models(
            {orvane::model_viewer::ViewerModel::create(172, 2, 0, {}, {}, {}, 2)}, {}));
        viewer.galaxy.emplace(w.galaxy.bytes(), orv_test::world::system_strings());
        return viewer;
    }
};

constexpr std::int32_t kCentreX = 5'912 << 16;
constexpr std::int32_t kCentreY = 5'412 << 16;

// Argument: the scale (1: every row of regions considered; 16: the interpolated density alone).
void BM_GalaxyPicture(benchmark::State& state) {
    const World w;
    const auto scale = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        auto page = pages::picture(w.cache, w.front, kCentreX, kCentreY, scale);
        benchmark::DoNotOptimize(page);
    }
    state.counters["counts"] = benchmark::Counter(50'560.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GalaxyPicture)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
