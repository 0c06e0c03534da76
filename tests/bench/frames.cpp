// The frame choice of the frame table over 114 candidates: a body among 113 siblings
// and its parent, none of which pulls it in, so every call walks the whole list.
#include "orv_core/world/frames.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

namespace {

orv_core::frames::Bodies crowded_table() {
    orv_core::frames::Bodies t;
    t.generation = 1;
    t.bodies[1].size_exponent = 30;
    for (std::size_t i = 1; i < orv_core::frames::kEntries; ++i) {
        t.bodies[i].slot = static_cast<std::uint8_t>(i);
        t.frame_candidates[i] = 1;
        if (i == 1) continue;
        t.bodies[i].parent = 1;
        t.bodies[i].position = {static_cast<std::int64_t>(i) << 30, -(static_cast<std::int64_t>(i) << 20), 12345};
    }
    return t;
}

void BM_SelectFrameFreshGeneration(benchmark::State& state) {
    orv_core::frames::Bodies t = crowded_table();
    for (auto _ : state) {
        t.generation = static_cast<std::uint8_t>(t.generation + 1);  // every cached position stale
        benchmark::DoNotOptimize(t.select_frame(57));
    }
}
BENCHMARK(BM_SelectFrameFreshGeneration);

void BM_SelectFrameCached(benchmark::State& state) {
    orv_core::frames::Bodies t = crowded_table();
    for (auto _ : state) benchmark::DoNotOptimize(t.select_frame(57));
}
BENCHMARK(BM_SelectFrameCached);

}  // namespace

BENCHMARK_MAIN();
