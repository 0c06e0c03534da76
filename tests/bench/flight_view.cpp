// The flight view's heavy drawers over the 320x158 view: the hyperspace tunnel 0.3 s into
// a 10 s jump (the last flight picture still being pulled in), in mid-cruise and 0.1 s
// before the end (the flash), the arrival phase 0.5 s after the jump, and a whole
// system-flight frame over a synthetic model front (two discs, a station, a ship with its
// flash and a beam, the background stars, markers and HUD). Run on one core:
//   taskset -c 2 build/release/tests/bench/bench_flight_view
#include "orvane/hyperspace_streaks/hyperspace_streaks.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/screen/screen.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/player/records.hpp"
#include "support/screen/test_screen.hpp"

#include "baseline.hpp"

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

// The system-flight frame: the composer with the registration and the real world pass.
void BM_SystemFlightFrame(benchmark::State& state) {
    namespace fx = orv_test::model_viewer;
    namespace sc = orvane::screen;
    auto stars = fx::triangle_model(315, 0x0FF, {{{100, 0}, {0, 100}, {-100, 0}}});
    stars.scale = 5;
    orvane::model_viewer::ModelViewer viewer = fx::viewer_of(fx::front_assets({
        fx::triangle_model(20, 0x0F0, {{{60, 0}, {0, 60}, {-60, 0}}}),
        fx::triangle_model(74, 0xF00, {{{80, 0}, {0, 80}, {-80, 0}}}),
        fx::triangle_model(156, 0x00F, {{{10, 0}, {0, 10}, {-10, 0}}}),
        fx::triangle_model(157, 0xFF0, {{{120, 0}, {0, 120}, {-120, 0}}}),
        stars,
    }));
    sc::Screen screen = orv_test::screen::coded_screen();
    screen.discs = {
        sc::Disc{.position = {0, 0, 400}, .radius = 100, .sun_direction = {1, 0, 0}, .lit_colour = 12,
                 .dark_colour = 4},
        sc::Disc{.position = {3000, 0, 5000}, .radius = 1000, .lit_colour = 17, .dark_colour = 17, .is_star = true},
    };
    screen.stations = {sc::SystemStation{.position = {0, 0, 300}, .model = 74, .clock = 5000, .spin = 4}};
    screen.ships = {sc::SystemShip{.position = {-20, 5, 120}, .model = 20, .flash = true}};
    screen.lasers = {1, 0, 0, 0};
    screen.targeter = 1;
    screen.sight_style = 0;
    screen.velocity_markers = 1;
    screen.target_name = "TN";
    const orvane::flight::Flight player = orv_test::player::system_record({0, 0, 0}, {0, 0, 1});
    for (auto _ : state) {
        screen.beams = {sc::ShipBeam{.position = {-20, 5, 120}, .model = 20, .word = 3, .colour = 9}};
        screen.draw(player, sc::ViewRecord{}, &viewer);
        benchmark::DoNotOptimize(screen.output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SystemFlightFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
