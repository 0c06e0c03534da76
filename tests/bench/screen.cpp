// The frame composer on the synthetic screen cache: a docked frame with the cabin picture
// and two message lines, a flight frame with the scanner picture and the gauges (the flight
// view itself draws nothing yet), and the output expansion alone. Run on one core:
//   taskset -c 2 build/release/tests/bench/bench_screen
#include "orvane/screen/screen.hpp"

#include "support/player/records.hpp"
#include "support/screen/screen_assets.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

namespace {

using orvane::screen::Screen;

Screen test_screen() {
    static const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(orv_test::screen::screen_assets(4));
    auto screen = Screen::create(cache);
    if (!screen) std::abort();
    orvane::messages::Channel channel;
    channel.post(screen->messages, {"WARNING: Undercarriage down.", false, false, 0}, "Day 1");
    for (int tick = 0; tick < 12; ++tick) screen->tick_messages(994);
    screen->energy = 0x20000000;
    screen->drive = 1;
    return std::move(*screen);
}

void BM_DrawDocked(benchmark::State& state) {
    Screen screen = test_screen();
    const orvane::flight::Flight player;
    for (auto _ : state) {
        screen.draw(player, {}, nullptr);
        benchmark::DoNotOptimize(screen.output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawDocked);

void BM_DrawFlight(benchmark::State& state) {
    Screen screen = test_screen();
    const orvane::flight::Flight player = orv_test::player::in_flight();
    for (auto _ : state) {
        screen.draw(player, {}, nullptr);
        benchmark::DoNotOptimize(screen.output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawFlight);

void BM_Recompose(benchmark::State& state) {
    Screen screen = test_screen();
    for (auto _ : state) {
        screen.recompose();
        benchmark::DoNotOptimize(screen.output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Recompose);

}  // namespace

BENCHMARK_MAIN();
