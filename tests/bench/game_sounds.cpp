// The start-up and frame costs of the game's sounds and cutscenes: making and decoding the
// three hyperspace clips (once at each start), and drawing a 320x200 clip frame over the
// screen (once a frame while a clip plays).
#include "orvane/fmv/player.hpp"
#include "orvane/hyperspace_sound/hyperspace_sound.hpp"

#include <benchmark/benchmark.h>

#include "baseline.hpp"

#include <vector>

namespace {

void BM_HyperspaceClipsEmbedded(benchmark::State& state) {
    for (auto _ : state) {
        auto clips = orvane::hyperspace_sound::Clips::embedded();
        benchmark::DoNotOptimize(clips);
    }
}
BENCHMARK(BM_HyperspaceClipsEmbedded)->Unit(benchmark::kMillisecond);

// A 320x200 clip whose indices cycle through every palette entry, half of them transparent.
void BM_PlayerDraw320x200(benchmark::State& state) {
    orv_convert::avi::Video v;
    v.width = 320;
    v.height = 200;
    v.frame_period = 66667;
    for (std::size_t i = 0; i < v.palette.size(); ++i) v.palette[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> pixels(320 * 200);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 13);
    v.frames = {pixels, pixels};
    const orvane::fmv::Player player = orvane::fmv::Player::create("BENCH", std::move(v));
    std::vector<std::uint32_t> screen(320 * 200, 0x203040);
    for (auto _ : state) {
        player.draw(screen);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlayerDraw320x200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
