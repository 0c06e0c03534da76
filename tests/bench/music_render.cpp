// Rendering the music pack: 17 bench songs of three minutes on 16 busy channels, made with
// the HMP builder. Measured apart: reading and digesting the SoundFont, making a
// synthesizer with the SoundFont cold (no other one holds it) and warm (another holds it),
// `prepare` on one worker and on one per core, each in a fresh folder so that the render
// cache does not answer, and, when the `fluidsynth` program is installed, the same songs
// as MIDI files through it, one process per song, less the cost of a process that renders
// an empty MIDI file. Each render reports its frames and its wall and CPU time per frame.
// Run it one iteration each, on a quiet machine, from a Release build:
//   taskset -c 2 bench_music_render --benchmark_filter='Prepare/1|Cli|SoundFont|Synth'
//   bench_music_render --benchmark_filter='Prepare/0'
#include "support/audio/hmp_builder.hpp"
#include "support/audio/midi_writer.hpp"

#include "orv_audio/library/music_library.hpp"
#include "orv_audio/render/fluid_synthesizer.hpp"
#include "orv_audio/render/rendered_music.hpp"
#include "orv_audio/render/soundfont.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace render = orv_audio::render;
namespace library = orv_audio::library;
using orv_test::Bytes;

// About three minutes: 21,600 ticks of 8,362.67 us.
constexpr std::uint32_t kSongTicks = 21600;

// Song k: a track per channel, each playing notes back to back for the whole song, every
// channel at its own pace and on its own instrument; channel 10 (9 here) is the drums.
Bytes bench_song(std::uint32_t k) {
    std::vector<Bytes> tracks;
    for (std::uint8_t c = 0; c < 16; ++c) {
        orv_test::hmp::Events e;
        if (c != 9) e.program(0, static_cast<std::uint8_t>(0xC0 + c), static_cast<std::uint8_t>((k * 7 + c * 8) % 128));
        e.channel(0, static_cast<std::uint8_t>(0xB0 + c), 7, 100);
        const std::uint32_t period = 24 + (c % 4) * 12;
        const std::uint32_t length = period * 3 / 4;
        for (std::uint32_t t = 0, n = 0; t + period <= kSongTicks; t += period, ++n) {
            const std::uint32_t note = c == 9 ? 35 + (n + k) % 12 : 36 + (n * (c + 3u) + k * 5) % 48;
            e.channel(t == 0 ? 0 : period - length, static_cast<std::uint8_t>(0x90 + c), static_cast<std::uint8_t>(note),
                      static_cast<std::uint8_t>(80 + c));
            e.channel(length, static_cast<std::uint8_t>(0x80 + c), static_cast<std::uint8_t>(note), 0);
        }
        e.end_of_track(0);
        tracks.push_back(e.bytes());
    }
    return orv_test::hmp::build({17, 0, tracks});
}

const library::MusicLibrary& bench_songs() {
    static const library::MusicLibrary songs = [] {
        library::MusicLibrary lib;
        for (std::uint32_t k = 0; k < library::kSongCount; ++k) lib.insert_hmp(k, bench_song(k));
        return lib;
    }();
    return songs;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "orv-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

double cpu_seconds(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void report(benchmark::State& state, double frames, double wall, double cpu) {
    state.counters["frames"] = frames;
    state.counters["wall_ns_per_frame"] = wall * 1e9 / frames;
    state.counters["cpu_ns_per_frame"] = cpu * 1e9 / frames;
    state.counters["wall_s"] = wall;
    state.counters["cpu_s"] = cpu;
}

void BM_SoundFontDigest(benchmark::State& state) {
    for (auto _ : state) {
        auto font = render::choose_soundfont();
        if (!font) return state.SkipWithError(font.error().text.c_str());
        benchmark::DoNotOptimize(font);
    }
}
BENCHMARK(BM_SoundFontDigest)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg 0: no other synthesizer holds the SoundFont; 1: one does.
void BM_SynthesizerLoad(benchmark::State& state) {
    auto font = render::choose_soundfont();
    if (!font) return state.SkipWithError(font.error().text.c_str());
    std::unique_ptr<render::Synthesizer> keeper;
    if (state.range(0) == 1) {
        auto k = render::make_fluid_synthesizer(*font);
        if (!k) return state.SkipWithError(k.error().text.c_str());
        keeper = std::move(*k);
    }
    for (auto _ : state) {
        auto s = render::make_fluid_synthesizer(*font);
        if (!s) return state.SkipWithError(s.error().text.c_str());
    }
}
BENCHMARK(BM_SynthesizerLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Arg: the workers (0: one per core).
void BM_Prepare(benchmark::State& state) {
    const library::MusicLibrary& songs = bench_songs();
    render::RenderOptions options;
    options.workers = static_cast<unsigned>(state.range(0));
    options.progress = [](const std::string&) {};
    for (auto _ : state) {
        TempFolder folder;
        const double wall0 = now_seconds(), cpu0 = cpu_seconds(RUSAGE_SELF);
        auto music = render::RenderedMusic::prepare(songs, folder.path(), options);
        const double wall = now_seconds() - wall0, cpu = cpu_seconds(RUSAGE_SELF) - cpu0;
        if (!music) return state.SkipWithError(music.error().text.c_str());
        double frames = 0;
        for (const auto& [index, track] : music->tracks) frames += static_cast<double>(track->size());
        report(state, frames, wall, cpu);
        state.counters["workers"] = options.workers ? options.workers : std::thread::hardware_concurrency();
    }
}
BENCHMARK(BM_Prepare)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Runs `fluidsynth -ni -F out -T raw -r 22050 -g 0.2 FONT MIDI` and gives the frames written.
double run_cli(const fs::path& font, const fs::path& midi, const fs::path& out) {
    std::vector<std::string> args = {"fluidsynth", "-ni", "-F", out.string(), "-T", "raw", "-r", "22050", "-g", "0.2",
                                     font.string(), midi.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawnp(&pid, "fluidsynth", &actions, nullptr, argv.data(), environ) == 0) ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::error_code ec;
    const auto size = fs::file_size(out, ec);
    return status == 0 && !ec ? static_cast<double>(size) / 4 : -1;  // stereo, 16-bit
}

void BM_FluidSynthCli(benchmark::State& state) {
    if (std::system("command -v fluidsynth >/dev/null 2>&1") != 0) return state.SkipWithError("the fluidsynth program is not installed");
    auto font = render::choose_soundfont();
    if (!font) return state.SkipWithError(font.error().text.c_str());
    TempFolder folder;
    std::vector<fs::path> midis;
    for (std::uint32_t k = 0; k < library::kSongCount; ++k) {
        auto song = orv_core::hmp::HmpSong::parse(bench_song(k));
        const Bytes midi = orv_test::midi::from_hmp(*song);
        midis.push_back(folder.path() / ("song" + std::to_string(k) + ".mid"));
        std::ofstream(midis.back(), std::ios::binary).write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
    }
    orv_core::hmp::HmpSong empty_song;
    empty_song.tracks.push_back({});
    const Bytes empty = orv_test::midi::from_hmp(empty_song);
    const fs::path empty_path = folder.path() / "empty.mid";
    std::ofstream(empty_path, std::ios::binary).write(reinterpret_cast<const char*>(empty.data()), static_cast<std::streamsize>(empty.size()));

    for (auto _ : state) {
        // The fixed cost of a process: start-up, SoundFont loading, an empty song.
        double wall0 = now_seconds(), cpu0 = cpu_seconds(RUSAGE_CHILDREN);
        if (run_cli(font->resolved, empty_path, folder.path() / "empty.raw") < 0) return state.SkipWithError("fluidsynth failed");
        const double empty_wall = now_seconds() - wall0, empty_cpu = cpu_seconds(RUSAGE_CHILDREN) - cpu0;

        double frames = 0;
        wall0 = now_seconds();
        cpu0 = cpu_seconds(RUSAGE_CHILDREN);
        for (std::size_t k = 0; k < midis.size(); ++k) {
            const double f = run_cli(font->resolved, midis[k], folder.path() / "out.raw");
            if (f < 0) return state.SkipWithError("fluidsynth failed");
            frames += f;
        }
        const double wall = now_seconds() - wall0 - empty_wall * midis.size();
        const double cpu = cpu_seconds(RUSAGE_CHILDREN) - cpu0 - empty_cpu * midis.size();
        report(state, frames, wall, cpu);
        state.counters["empty_run_s"] = empty_wall;
    }
}
BENCHMARK(BM_FluidSynthCli)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
