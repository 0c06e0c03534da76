// Two baselines that every frame and start-up benchmark program runs beside its own
// figures, so that a figure can be read as a ratio on a loaded machine: a memset of the
// 320x158 view and a memcpy of a 1920x1440 output frame. Included by one file per program.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace orv_bench {

inline void BM_BaselineMemsetView(benchmark::State& state) {
    std::vector<std::uint32_t> view(320 * 158);
    std::uint8_t value = 0;
    for (auto _ : state) {
        std::memset(view.data(), ++value, view.size() * sizeof view[0]);
        benchmark::DoNotOptimize(view.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineMemsetView)->Unit(benchmark::kMicrosecond);

inline void BM_BaselineMemcpyOutputFrame(benchmark::State& state) {
    const std::vector<std::uint32_t> from(1920 * 1440, 0x123456);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineMemcpyOutputFrame)->Unit(benchmark::kMillisecond);

}  // namespace orv_bench
