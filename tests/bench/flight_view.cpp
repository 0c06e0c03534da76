// The flight view's heavy drawers over the 320x158 view: the hyperspace tunnel 0.3 s into
// a 10 s jump (the last flight picture still being pulled in), in mid-cruise and 0.1 s
// before the end (the flash), and the arrival phase 0.5 s after the jump. Run on one core:
//   taskset -c 2 build/release/tests/bench/bench_flight_view
#include "orvane/hyperspace_streaks/hyperspace_streaks.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

namespace hs = orvane::hyperspace_streaks;

constexpr std::size_t kW = 320, kH = 158;
constexpr std::uint32_t kTint = 0x0c0c4c;

std::vector<std::uint32_t> flight_picture() {
    std::vector<std::uint32_t> out(kW * kH);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFF);
    return out;
}

void BM_StreaksDraw(benchmark::State& state) {
    const double elapsed = static_cast<double>(state.range(0)) / 10;
    const std::vector<std::uint32_t> picture = flight_picture();
    std::vector<std::uint32_t> frame(kW * kH);
    hs::particles();  // built once, outside the timing
    for (auto _ : state) {
        hs::draw(frame, kW, kH, kTint, std::span<const std::uint32_t>(picture), elapsed, 10);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
// Tenths of a second into a 10 s jump: the start, mid-cruise, 0.1 s before the end.
BENCHMARK(BM_StreaksDraw)->Arg(3)->Arg(50)->Arg(99)->Unit(benchmark::kMillisecond);

void BM_StreaksArrive(benchmark::State& state) {
    const std::vector<std::uint32_t> scene = flight_picture();
    std::vector<std::uint32_t> frame(kW * kH);
    hs::particles();
    for (auto _ : state) {
        frame = scene;
        hs::arrive(frame, kW, kH, kTint, 0.5, 10);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StreaksArrive)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
