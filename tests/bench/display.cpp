// compose (clear, filter, scaling into the viewport, scanlines) of a 320x200 frame for a
// 1920x1440 window, for each filter with and without scanlines. Built in a Release folder
// of its own, without the sanitizers, and run on one core:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=ON
//   cmake --build build/bench --target bench_display
//   taskset -c 2 build/bench/tests/bench/bench_display
#include "orvane/display/pipeline.hpp"

#include "baseline.hpp"

#include "test_frame.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using orvane::display::DisplaySettings;
using orvane::display::Filter;

using orv_bench::test_frame;

void BM_Compose(benchmark::State& state) {
    const auto frame = test_frame();
    DisplaySettings settings;
    settings.filter = static_cast<Filter>(state.range(0));
    settings.scanlines = state.range(1) != 0;
    settings.scanline_intensity = 0.3f;
    std::vector<std::uint32_t> out;
    for (auto _ : state) {
        orvane::display::compose(frame, settings, 1920, 1440, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(orvane::display::filter_name(settings.filter)) + (settings.scanlines ? " + scanlines" : ""));
}

}  // namespace

BENCHMARK(BM_Compose)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
