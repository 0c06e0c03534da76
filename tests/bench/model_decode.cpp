// The model command decoder on a typical program and on the crafted stream of its prefix
// rule (a branch chain where every prefix ending with an end word fails, so that each has
// to be weighed), and the vector length and table root.
#include "orv_core/render/model_commands.hpp"
#include "orv_core/render/model_math.hpp"
#include "support/render/model_asm.hpp"
#include "support/render/model_programs.hpp"

#include <benchmark/benchmark.h>

namespace {

using orv_test::render::ModelAsm;

std::vector<std::uint8_t> typical_program() {
    ModelAsm a;
    for (int i = 0; i < 40; ++i) {
        a.op(3).word(0x0203).raw({0, 1, 7, 2});
        a.op(4).word(0x0304).raw({0, 1, 2, 3}).word(0x0105);
        a.op(2).word(0x0102).raw({1, 4});
        a.op(13, 0x12).word(0x0305);
    }
    return a.end().bytes();
}

void BM_DecodeTypical(benchmark::State& state) {
    const auto program = typical_program();
    for (auto _ : state) benchmark::DoNotOptimize(orv_core::model_commands::decode(program, 10));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_DecodeTypical);

void BM_DecodeWorstCasePrefixes(benchmark::State& state) {
    const auto program = orv_test::render::branch_chain(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(orv_core::model_commands::decode(program, 10));
}
BENCHMARK(BM_DecodeWorstCasePrefixes)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_Length(benchmark::State& state) {
    orv_core::model_math::Vec3 v{12345, -6789, 1011};
    for (auto _ : state) {
        benchmark::DoNotOptimize(orv_core::model_math::length(v));
        v.x += 1;
    }
}
BENCHMARK(BM_Length);

void BM_TableRoot(benchmark::State& state) {
    std::uint32_t x = 123456789;
    for (auto _ : state) {
        benchmark::DoNotOptimize(orv_core::model_math::table_root(x));
        x += 7919;
    }
}
BENCHMARK(BM_TableRoot);

}  // namespace

BENCHMARK_MAIN();
