// The script engine at its bounds: a statement 3 jumping to itself and a run of
// statements 5 (each raising global 0 twice), both executed to the statement bound, a
// raise that wakes 1,000 subscriptions, and a raise whose nested bodies run to the step
// bound of one raise.
#include "orv_core/script/engine.hpp"

#include "support/script/engine_rig.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

namespace {

using orv_test::script::Code;
using orv_test::script::CodeRig;
using orv_test::script::EngineRig;
using orv_test::script::Mission;
using orv_test::script::State;

void run_to_the_bound(benchmark::State& state, const Code& code) {
    CodeRig r(code);
    for (auto _ : state) {
        auto done = r.execute();
        if (done.ok()) state.SkipWithError("the code ended before the statement bound");
        benchmark::DoNotOptimize(done);
    }
}

void BM_ExecuteJumpToItself(benchmark::State& state) { run_to_the_bound(state, Code().op(3).word(-1)); }
BENCHMARK(BM_ExecuteJumpToItself)->Unit(benchmark::kMillisecond);

void BM_ExecuteMenuClears(benchmark::State& state) {
    Code clears;
    for (int i = 0; i < 1'048'576; ++i) clears.op(5);
    run_to_the_bound(state, clears.end());
}
BENCHMARK(BM_ExecuteMenuClears)->Unit(benchmark::kMillisecond);

// 100 instances, each with ten conditions that read global 5 and do not hold.
void BM_RaiseWaking1000(benchmark::State& state) {
    Mission m;
    m.states = {State{Code().end(), std::vector<Code>(10, Code().op(21).global(5).constant(-1).end())}};
    EngineRig rig({m});
    for (int i = 0; i < 100; ++i) {
        std::uint32_t none = 0;
        if (!rig.engine.start(rig.image(), rig.game, 0, 0, 0, none).ok()) state.SkipWithError("start failed");
    }
    if (!rig.engine.schedule(rig.image(), rig.game).ok() || rig.engine.subscriptions.size() != 1000)
        state.SkipWithError("not 1,000 subscriptions");
    std::int32_t value = 0;
    for (auto _ : state) {
        auto done = rig.engine.set_global(rig.image(), rig.game, 5, ++value);
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_RaiseWaking1000)->Unit(benchmark::kMicrosecond);

// Slot 0, woken by global 5, stores global 6 without end; each store wakes slot 1, whose
// body runs 2,000 statements.
void BM_RaiseToTheStepBound(benchmark::State& state) {
    Code storm = Code().global(5);
    storm.op(7).constant(1).to_global(6).op(3).word(-12);
    Code busy = Code().global(6);
    for (int i = 0; i < 2'000; ++i) busy.op(61);
    busy.end();
    Mission storming;
    storming.states = {State{Code().end(), {storm}}};
    Mission working;
    working.states = {State{Code().end(), {busy}}};
    EngineRig rig({storming, working});
    if (!rig.launch(0).ok() || !rig.launch(1).ok()) state.SkipWithError("launch failed");
    const orv_core::script::engine::Engine waiting = rig.engine;
    for (auto _ : state) {
        state.PauseTiming();
        rig.engine = waiting;
        state.ResumeTiming();
        auto done = rig.engine.set_global(rig.image(), rig.game, 5, 1);
        if (done.ok()) state.SkipWithError("the raise ended before the step bound");
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_RaiseToTheStepBound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
