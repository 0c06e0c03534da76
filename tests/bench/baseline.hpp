// Two baselines that every frame and start-up benchmark program runs beside its own
// figures, so that a figure can be read as a ratio on a loaded machine: a memset of the
// 320x158 view and a memcpy of a 1920x1440 output frame. Included by one file per program.
// A benchmark with a goal also prints beside its figure the memcpy timed in the same run
// (baseline_ms), its own time as a multiple of it (x_baseline) and the goal (goal_ms).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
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

// The memcpy of a 1920x1440 output frame timed once in this run: the median of five
// timings of eight copies each, in seconds a copy.
inline double output_frame_copy_seconds() {
    static const double seconds = [] {
        const std::vector<std::uint32_t> from(1920 * 1440, 0x123456);
        std::vector<std::uint32_t> to(from.size());
        std::array<double, 5> runs{};
        for (double& run : runs) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 8; ++i) {
                std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]);
                benchmark::DoNotOptimize(to.data());
                benchmark::ClobberMemory();
            }
            run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 8;
        }
        std::sort(runs.begin(), runs.end());
        return runs[2];
    }();
    return seconds;
}

// Puts the same run's baseline beside a benchmark's figure, with its goal in milliseconds:
// made just before the benchmark's loop, `finish` called just after it.
class AgainstBaseline {
public:
    AgainstBaseline() : start_(std::chrono::steady_clock::now()) {}

    void finish(benchmark::State& state, double goal_ms) const {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double each = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
        const double baseline = output_frame_copy_seconds();
        state.counters["baseline_ms"] = baseline * 1e3;
        state.counters["x_baseline"] = each / baseline;
        state.counters["goal_ms"] = goal_ms;
    }

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace orv_bench
