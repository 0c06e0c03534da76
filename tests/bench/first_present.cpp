// The first present into a newly opened game window (the start of a run waits for it) and
// the presents after it, at the default 1280x960 window, on the X display in DISPLAY
// (an Xvfb will do). Built in a Release folder of its own, without the sanitizers, and run
// on one core:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=ON
//   cmake --build build/bench --target bench_first_present
//   Xvfb :7 -screen 0 1920x1440x24 -nolisten tcp & DISPLAY=:7 taskset -c 2 build/bench/tests/bench/bench_first_present
// The first present: each iteration opens a window (not timed), presents into it once and
// closes it (not timed). The later presents: into one window, after its first. Neither is
// paced to 60 a second here.
#include "orvane/display/display_settings.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/platform/x11_window.hpp"

#include "test_frame.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

using orvane::display::DisplaySettings;

using orv_bench::test_frame;

// No pacing: the presents are timed as they work, not as the window spaces them.
class NoWait final : public orvane::platform::Clock {
public:
    std::chrono::nanoseconds now() override { return {}; }
    void sleep_until(std::chrono::nanoseconds) override {}
};

std::optional<orvane::display::GameWindow> open(const DisplaySettings& settings, NoWait& clock) {
    const auto request = orvane::display::window_request(settings, false);
    auto opened = orvane::platform::X11Window::open("orvane bench", request.width, request.height,
                                                   orvane::platform::window_options(false), clock);
    if (!opened) return std::nullopt;
    return orvane::display::GameWindow(std::move(*opened));
}

void BM_FirstPresent(benchmark::State& state) {
    const auto frame = test_frame();
    const DisplaySettings settings;  // scale 4, nearest: a 1280x960 window
    NoWait clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open(settings, clock);
        if (!window) {
            state.SkipWithError("the window did not open (is DISPLAY set?)");
            return;
        }
        orvane::display::Presenter presenter;
        state.ResumeTiming();
        auto shown = presenter.present(*window, frame, settings);
        if (!shown) state.SkipWithError(shown.error().text.c_str());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_LaterPresent(benchmark::State& state) {
    const auto frame = test_frame();
    const DisplaySettings settings;
    NoWait clock;
    auto window = open(settings, clock);
    if (!window) {
        state.SkipWithError("the window did not open (is DISPLAY set?)");
        return;
    }
    orvane::display::Presenter presenter;
    (void)presenter.present(*window, frame, settings);
    for (auto _ : state) {
        auto shown = presenter.present(*window, frame, settings);
        if (!shown) state.SkipWithError(shown.error().text.c_str());
    }
}

}  // namespace

// The later presents first: right after twenty windows have closed, a loaded X server may
// refuse the next connection for a moment.
BENCHMARK(BM_LaterPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPresent)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
