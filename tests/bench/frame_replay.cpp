// A recorded game replayed headless through the game's own start-up and frame loop
// (`start_and_play`: the cached tables, the model front, the intro, the new game, then
// `play` until the replay runs out), on a synthetic installation, with silent audio and a
// headless window of the window request's size that never waits for a display. Each pass
// of the loop is timed from its loop head to the next one, on the wall clock and on the
// thread's CPU clock; the counters give the median, the 99th percentile and the longest
// frame against the 4 ms budget of a frame's main-loop work, and the peak resident set of
// the process from the content cache's build to the end of the replay.
//
// The recording is an input: by default the scenario of a new commander who starts in a
// station, launches, flies and hands the ship to the autopilot (1,502 frames of 20 ms on
// the floppy installation, the first taken by the intro). `--scenario low-pass` takes the
// low pass over the start port instead: README's take-off from Gateway's pad (Enter held
// a second) and a minute of flight low over the start world, its port and its traffic in
// view; `--scenario approach` the flight to the planet's port: after the take-off, its
// marker clicked on the places list with the autopilot's detour around worlds switched on
// and time at 10,000x, the planet growing from afar to the landing (3,000 frames after
// the take-off each); `--scenario port-pass` a new commander on the default start's pad
// who lifts off without clearance, fires the laser over the port and flies on low past it
// while the port's police come and attack, until they shoot the ship down (1,207 frames).
// `--recording FILE` replays a recording file instead, `--layout cd` takes the CD
// installation, and the arguments after `--` go to the game (the run always has --root,
// --replay and --replay-exit); `--write-recording FILE` writes the chosen scenario to FILE
// and ends, for replaying it in the game program itself (or in another build's
// benchmark). The counter cpu_max_frame names the pass that took the most CPU time. Run
// the release build on one core:
//   taskset -c 2 build/release/tests/bench/bench_frame_replay
//   taskset -c 2 build/release/tests/bench/bench_frame_replay --scenario low-pass
//   taskset -c 2 build/release/tests/bench/bench_frame_replay --recording whole.rec --layout cd
//   taskset -c 2 build/release/tests/bench/bench_frame_replay --scenario port-pass
// The whole game's recording that the whole_game test keeps (build/test/captures/
// whole-game.rec) replays on the floppy installation with `-- --dev`.
#include "support/session/recording.hpp"

#include "baseline.hpp"
#include "orvane/app/entry.hpp"
#include "orvane/app/play.hpp"
#include "orvane/platform/pacer.hpp"
#include "support/app/player_paths.hpp"
#include "support/app/replayed_game.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvane::input::WindowKey;

// What the command line chose; read by the benchmark.
enum class Scenario { Launch, LowPass, Approach, PortPass };

struct Input {
    Scenario scenario = Scenario::Launch;
    std::optional<fs::path> recording;
    std::optional<fs::path> write_recording;
    orv_test::exe::Release release = orv_test::exe::Release::Floppy;
    std::vector<std::string> game_args;
};
Input g_input;

// The new commander's scenario: the start type chosen at the intro (3), the lift (L), the
// launch, the flight at a raised set speed, a target (T) and the autopilot (K).
void write_launch_scenario(const fs::path& path) {
    constexpr double kStep = 0.02;
    orv_test::session::RecordingBuilder()
        .keys({WindowKey::Key3}, kStep)
        .idle(30, kStep)
        .keys({WindowKey::L}, kStep)
        .idle(760, kStep)
        .keys({WindowKey::Enter}, kStep)
        .keys({WindowKey::Enter}, kStep)
        .keys({WindowKey::Enter}, kStep)
        .idle(500, kStep)
        .keys({WindowKey::T}, kStep)
        .idle(5, kStep)
        .keys({WindowKey::K}, kStep)
        .idle(200, kStep)
        .write(path);
}

// The low pass over the default start's port: the intro's Space, L without the launch
// request, the climb off the pad, the laser fired (an unlawful discharge so near the port,
// for which its police launch), then on low past the port while they come and attack,
// until they have shot the ship down and a little after.
void write_port_pass_scenario(const fs::path& path) {
    constexpr double kStep = 0.02;
    orv_test::session::RecordingBuilder()
        .keys({WindowKey::Space}, kStep)
        .idle(5, kStep)
        .keys({WindowKey::L}, kStep)
        .hold({WindowKey::Enter, WindowKey::Z}, 35, kStep)
        .hold({WindowKey::Enter}, 30, kStep)
        .idle(120, kStep)
        .hold({WindowKey::Space}, 15, kStep)
        .idle(1'000, kStep)
        .write(path);
}

// Writes the chosen scenario's recording; false with a message when it cannot be made.
bool write_scenario(const fs::path& path) {
    constexpr std::size_t kAfterTakeoff = 3000;
    switch (g_input.scenario) {
        case Scenario::Launch:
            write_launch_scenario(path);
            return true;
        case Scenario::PortPass:
            write_port_pass_scenario(path);
            return true;
        case Scenario::LowPass:
            orv_test::app::player_takeoff(25, 50, kAfterTakeoff).write(path);
            return true;
        case Scenario::Approach:
            if (const auto worlds = orv_test::app::path_worlds()) {
                const orv_test::app::PlanetCourse course{.waypoints = true, .climb = false};
                orv_test::app::planet_port_landing(*worlds, course, kAfterTakeoff).write(path);
                return true;
            }
            std::cerr << "the synthetic installation has no planet's port\n";
            return false;
    }
    return false;
}

struct Instants {
    std::chrono::nanoseconds wall{};
    std::chrono::nanoseconds cpu{};
};

std::chrono::nanoseconds thread_cpu() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The loop's clock, which notes the instants at which the passes of the frame loop begin.
// The loop reads the clock first thing in each pass (the loop head's frame time) and the
// start-up reads it once just before the loop. A presented pass advances the loop state's
// frame counter, so the first reading that sees a new count begins the next pass. (A pass
// that ends without presenting, the full-screen toggle, is counted with the pass after it.)
class PassClock final : public orvane::platform::Clock {
public:
    explicit PassClock(const orvane::RunState& state) : state_(&state) {}

    std::chrono::nanoseconds now() override {
        const std::chrono::nanoseconds wall = std::chrono::steady_clock::now().time_since_epoch();
        if (starts_.empty()) {
            // The start-up's reading, after which the loop counts from 0.
            starts_.push_back({wall, thread_cpu()});
            counted_ = 0;
        } else if (state_->frame_counter != counted_) {
            starts_.push_back({wall, thread_cpu()});
            counted_ = state_->frame_counter;
        }
        return wall;
    }
    void sleep_until(std::chrono::nanoseconds instant) override {
        std::this_thread::sleep_for(instant - std::chrono::steady_clock::now().time_since_epoch());
    }

    // The passes' lengths once the loop has ended at `end`.
    std::vector<Instants> passes(const Instants& end) const {
        std::vector<Instants> out;
        for (std::size_t k = 0; k < starts_.size(); ++k) {
            const Instants& next = k + 1 < starts_.size() ? starts_[k + 1] : end;
            out.push_back({next.wall - starts_[k].wall, next.cpu - starts_[k].cpu});
        }
        return out;
    }

private:
    const orvane::RunState* state_;
    std::vector<Instants> starts_;
    std::uint64_t counted_ = 0;
};

// The process's peak resident set in KiB (VmHWM); 0 when it cannot be read.
std::uint64_t peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Starts the peak resident set anew from the current one (Linux's clear_refs "5"); false
// when the system does not allow it, and the peak then counts from the process's start.
bool reset_peak_resident() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5" << std::flush;
    return static_cast<bool>(refs);
}

// The nearest-rank percentile `p` (0..1] of ascending `sorted`, in milliseconds.
double percentile_ms(const std::vector<std::chrono::nanoseconds>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return std::chrono::duration<double, std::milli>(sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1]).count();
}

void BM_ReplayRecording(benchmark::State& bench) {
    const orv_test::install::SyntheticInstallation installation(orv_test::exe::synthetic_exe(g_input.release));
    const fs::path root = installation.folder.root();
    const fs::path recording = g_input.recording ? fs::absolute(*g_input.recording) : root / "scenario.rec";
    if (!g_input.recording && !write_scenario(recording)) {
        bench.SkipWithError("no scenario");
        return;
    }

    auto opts = orv_test::app::replay_options(root, recording, g_input.game_args);
    if (!opts) {
        bench.SkipWithError(opts.error().text.c_str());
        return;
    }

    std::vector<Instants> passes;
    std::uint64_t peak_kib = 0;
    for (auto _ : bench) {
        const bool reset = reset_peak_resident();
        auto cache = orv_test::app::game_cache(installation);
        if (!cache) {
            bench.SkipWithError(cache.error().text.c_str());
            return;
        }
        auto state = orv_test::app::replay_state(std::move(*cache), *opts);
        if (!state) {
            bench.SkipWithError(state.error().text.c_str());
            return;
        }
        PassClock clock(**state);
        const auto played = orvane::start_and_play(*opts, **state, clock);
        const Instants end{std::chrono::steady_clock::now().time_since_epoch(), thread_cpu()};
        if (!played) {
            bench.SkipWithError(played.error().text.c_str());
            return;
        }
        passes = clock.passes(end);
        peak_kib = peak_resident_kib();
        if (!reset) std::cerr << "the peak resident set counts from the start of the benchmark process\n";
        fs::remove_all(root / "saves");
    }

    constexpr std::chrono::milliseconds kBudget{4};
    std::vector<std::chrono::nanoseconds> wall, cpu;
    std::size_t longest = 0;  // the pass that took the most CPU time, counted from 0
    for (const Instants& p : passes) {
        if (p.cpu > passes[longest].cpu) longest = wall.size();
        wall.push_back(p.wall);
        cpu.push_back(p.cpu);
    }
    // The five passes that took the most CPU time, named for the reader who wants to know
    // which ones.
    std::vector<std::size_t> order(passes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto shown = order.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(5, order.size()));
    std::partial_sort(order.begin(), shown, order.end(),
                      [&passes](std::size_t a, std::size_t b) { return passes[a].cpu > passes[b].cpu; });
    for (auto at = order.begin(); at != shown; ++at)
        std::cerr << "pass " << *at << ": " << std::chrono::duration<double, std::milli>(passes[*at].cpu).count()
                  << " ms of CPU time\n";
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    bench.counters["frames"] = static_cast<double>(passes.size());
    bench.counters["median_ms"] = percentile_ms(wall, 0.5);
    bench.counters["p99_ms"] = percentile_ms(wall, 0.99);
    bench.counters["max_ms"] = percentile_ms(wall, 1.0);
    bench.counters["over_4ms"] = static_cast<double>(wall.end() - std::upper_bound(wall.begin(), wall.end(), kBudget));
    bench.counters["cpu_median_ms"] = percentile_ms(cpu, 0.5);
    bench.counters["cpu_p99_ms"] = percentile_ms(cpu, 0.99);
    bench.counters["cpu_max_ms"] = percentile_ms(cpu, 1.0);
    bench.counters["cpu_max_frame"] = static_cast<double>(longest);
    bench.counters["cpu_over_4ms"] = static_cast<double>(cpu.end() - std::upper_bound(cpu.begin(), cpu.end(), kBudget));
    bench.counters["peak_rss_MiB"] = static_cast<double>(peak_kib) / 1024.0;
}
BENCHMARK(BM_ReplayRecording)->Unit(benchmark::kMillisecond)->Iterations(1);

// Takes this program's own arguments out of argv before the benchmark library reads it.
// False with a message on a wrong one.
bool take_arguments(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            for (++i; i < argc; ++i) g_input.game_args.emplace_back(argv[i]);
            break;
        }
        if (arg == "--recording" || arg == "--layout" || arg == "--write-recording" || arg == "--scenario") {
            if (i + 1 >= argc) {
                std::cerr << arg << " needs a value\n";
                return false;
            }
            const std::string_view value = argv[++i];
            if (arg == "--recording") {
                g_input.recording = fs::path(value);
            } else if (arg == "--write-recording") {
                g_input.write_recording = fs::path(value);
            } else if (arg == "--scenario") {
                if (value == "launch") {
                    g_input.scenario = Scenario::Launch;
                } else if (value == "low-pass") {
                    g_input.scenario = Scenario::LowPass;
                } else if (value == "approach") {
                    g_input.scenario = Scenario::Approach;
                } else if (value == "port-pass") {
                    g_input.scenario = Scenario::PortPass;
                } else {
                    std::cerr << "--scenario takes launch, low-pass, approach or port-pass\n";
                    return false;
                }
            } else if (value == "cd") {
                g_input.release = orv_test::exe::Release::Cd;
            } else if (value == "floppy") {
                g_input.release = orv_test::exe::Release::Floppy;
            } else {
                std::cerr << "--layout takes cd or floppy\n";
                return false;
            }
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator as the game sets it at its start (freed memory kept, the heap on huge
    // pages): without it the replay's frames meet fresh pages that the game's do not.
    orvane::keep_freed_memory();
    if (!take_arguments(argc, argv)) return 2;
    if (g_input.write_recording) {
        return write_scenario(*g_input.write_recording) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
