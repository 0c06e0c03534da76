// The save codec and the quick save: encoding and decoding a document just under the
// 1 MiB limit, and a quick save of an ordinary record into a folder of the system's
// temporary folder (its file and folder flushes included).
//
// A real game's save: with `--recording FILE` the recording is replayed headless to its
// end on the floppy synthetic installation (the game's arguments after `--`), and the
// game it leaves is saved and loaded as F5 and Shift+F5 do, each against the 4 ms frame
// budget of the main thread's work: F5's work (the system settled for the save, the save
// assembled from the live game, encoded and written with its flushes) and Shift+F5's (the
// quick save read, decoded and applied: the navigator rebuilt, the flight state resumed),
// and the codec alone on that save (decode, encode, and their text's size in bytes); and
// that save moved far into the game's future, loaded and its first frame played (the
// per-day catch-ups a load can start, against the second a load may take). The
// whole game's recording that the whole_game test keeps replays so (the test plays it
// with --dev):
//   taskset -c 2 build/bench/tests/bench/bench_saves --recording build/test/captures/whole-game.rec -- --dev
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/app/entry.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/app/play.hpp"
#include "orvane/frame/keys/station_keys.hpp"
#include "orvane/navigation/navigator_save.hpp"
#include "orvane/platform/pacer.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saving/apply.hpp"
#include "support/app/replayed_game.hpp"
#include "support/saves/builders.hpp"


#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void BM_EncodeNearLimit(benchmark::State& state) {
    const orvane::saves::SaveGame save = orv_test::saves::save_of_size(1'048'000);
    for (auto _ : state) benchmark::DoNotOptimize(orvane::saves::encode_game(save).ok());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1'048'000);
}
BENCHMARK(BM_EncodeNearLimit)->Unit(benchmark::kMillisecond);

void BM_DecodeNearLimit(benchmark::State& state) {
    const std::string text = *orvane::saves::encode_game(orv_test::saves::save_of_size(1'048'000));
    for (auto _ : state) benchmark::DoNotOptimize(orvane::saves::decode_game(text).ok());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1'048'000);
}
BENCHMARK(BM_DecodeNearLimit)->Unit(benchmark::kMillisecond);

void BM_SaveQuick(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    const orvane::saves::SaveGame save = orv_test::saves::sample_save();
    for (auto _ : state)
        if (!orvane::saves::save_quick(folder, save)) std::abort();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveQuick)->Unit(benchmark::kMicrosecond);

// --- a real game's save ------------------------------------------------------------

struct Input {
    std::optional<fs::path> recording;
    std::vector<std::string> game_args;
};
Input g_input;

// The game a recording leaves when it has been replayed to its end, its quick save
// written; made on first use and kept for the program's run.
class PlayedGame {
public:
    PlayedGame() : installation_(orv_test::exe::synthetic_exe(orv_test::exe::Release::Floppy)) {
        if (!g_input.recording) {
            error_ = "give the recording of a game that saves: --recording FILE [-- game arguments]";
            return;
        }
        auto opts = orv_test::app::replay_options(installation_.folder.root(), fs::absolute(*g_input.recording), g_input.game_args);
        if (!opts) {
            error_ = opts.error().text;
            return;
        }
        auto cache = orv_test::app::game_cache(installation_);
        if (!cache) {
            error_ = cache.error().text;
            return;
        }
        auto state = orv_test::app::replay_state(std::move(*cache), *opts);
        if (!state) {
            error_ = state.error().text;
            return;
        }
        state_ = std::move(*state);
        opts_ = *opts;
        if (auto played = orvane::start_and_play(*opts, *state_, orvane::platform::steady_clock()); !played) {
            error_ = played.error().text;
            return;
        }
        if (!state_->navigator) error_ = "the replayed game has no navigator";
    }

    const std::string& error() const { return error_; }
    orvane::RunState& state() { return *state_; }
    const orvane::Options& opts() const { return opts_; }

private:
    orv_test::install::SyntheticInstallation installation_;
    orvane::Options opts_;
    std::unique_ptr<orvane::RunState> state_;
    std::string error_;
};

PlayedGame& played_game() {
    static PlayedGame game;
    return game;
}

// The mean wall time of the two phases of a key's work, as counters beside the whole.
using Clock = std::chrono::steady_clock;
class Phases {
public:
    void add(Clock::time_point begun, Clock::time_point between, Clock::time_point ended) {
        first_ += between - begun;
        second_ += ended - between;
        ++count_;
    }
    void report(benchmark::State& bench, const char* first, const char* second) const {
        if (count_ == 0) return;
        bench.counters[first] = std::chrono::duration<double, std::milli>(first_).count() / static_cast<double>(count_);
        bench.counters[second] = std::chrono::duration<double, std::milli>(second_).count() / static_cast<double>(count_);
    }

private:
    Clock::duration first_{};
    Clock::duration second_{};
    std::int64_t count_ = 0;
};

// F5's work: the system settled for the save, the save assembled, encoded and written
// as the quick save with its flushes (counters: the assembly, and the encoding and the
// write).
void BM_GameSaveKey(benchmark::State& bench) {
    PlayedGame& game = played_game();
    if (!game.error().empty()) return bench.SkipWithError(game.error().c_str());
    orvane::RunState& s = game.state();
    const orv_content::CacheLookup lookup(*s.cache);
    Phases phases;
    for (auto _ : bench) {
        const Clock::time_point t0 = Clock::now();
        orvane::keys::settle_for_save(s, lookup);
        const orvane::saves::SaveGame save =
            orvane::build_save(s.commander, s.player, &*s.navigator, s.original.has_value(), s.time_accel);
        const Clock::time_point t1 = Clock::now();
        auto written = orvane::saves::save_quick(s.saves, save);
        if (!written) return bench.SkipWithError(written.error().text.c_str());
        phases.add(t0, t1, Clock::now());
    }
    phases.report(bench, "assemble_ms", "encode_write_ms");
}
BENCHMARK(BM_GameSaveKey)->Unit(benchmark::kMillisecond);

// Shift+F5's work: the quick save read, decoded, checked and put in the game's place as
// every load puts it, the game rebuilt and the frame's state about the game before made
// anew, its screen among it (counters: the reading and decoding, and the load).
void BM_GameLoadKey(benchmark::State& bench) {
    PlayedGame& game = played_game();
    if (!game.error().empty()) return bench.SkipWithError(game.error().c_str());
    orvane::RunState& s = game.state();
    if (auto written = orvane::saves::save_quick(
            s.saves, orvane::build_save(s.commander, s.player, &*s.navigator, s.original.has_value(), s.time_accel));
        !written)
        return bench.SkipWithError(written.error().text.c_str());
    Phases phases;
    for (auto _ : bench) {
        const Clock::time_point t0 = Clock::now();
        auto loaded = orvane::saves::load_quick_or_latest(s.saves);
        if (!loaded) return bench.SkipWithError(loaded.error().text.c_str());
        const Clock::time_point t1 = Clock::now();
        auto applied = orvane::load_into(s, std::move(loaded->second));
        if (!applied) return bench.SkipWithError(applied.error().text.c_str());
        phases.add(t0, t1, Clock::now());
        benchmark::DoNotOptimize(s.navigator);
    }
    phases.report(bench, "read_decode_ms", "load_ms");
}
BENCHMARK(BM_GameLoadKey)->Unit(benchmark::kMillisecond);

// A load far into the game's future: the game's save with its clock, calendar day, crossed
// days, deadlines and station offers moved the first argument's days on, consistently, and
// its markets' days moved with them (second argument 0) or left behind (1), with the last
// 4,096 days up to its calendar day still owed to the mission scripts (third argument 1);
// applied to the game (its navigator rebuilt, the flight state resumed) and one frame
// played, whose world tick runs the scripts over the days owed and whose docked pages
// bring the station's market up to the clock's day. A save the load check refuses is
// reported as an error.
void BM_GameLoadDaysOn(benchmark::State& bench) {
    PlayedGame& game = played_game();
    if (!game.error().empty()) return bench.SkipWithError(game.error().c_str());
    orvane::RunState& s = game.state();
    const auto days = static_cast<std::uint32_t>(bench.range(0));
    const bool markets_behind = bench.range(1) != 0;
    const bool days_owed = bench.range(2) != 0;
    // The game as the replay left it, saved once: every run below loads into the game.
    static const orvane::saves::SaveGame played = [&s] {
        orvane::keys::settle_for_save(s, orv_content::CacheLookup(*s.cache));
        return orvane::build_save(s.commander, s.player, &*s.navigator, s.original.has_value(), s.time_accel);
    }();
    orvane::saves::SaveGame save = played;
    orvane::navigation::NavigatorSave& nav = *save.navigation;
    const double seconds = 86'400.0 * days;
    nav.clock += seconds;
    if (nav.world_epoch) *nav.world_epoch += seconds;
    if (!markets_behind)
        for (auto& m : nav.markets) m.day += days;
    auto& c = *nav.runtime->continuation;
    c.calendar_day += days;
    for (auto& d : c.crossed) d += days;
    for (auto& d : c.deadlines) d.day += days;
    for (auto& d : c.expired) d.day += days;
    for (auto& o : c.offers) o.offers.day += days;
    if (days_owed) {
        c.crossed.clear();
        for (std::uint32_t d = c.calendar_day - 4'095; d <= c.calendar_day; ++d) c.crossed.push_back(d);
    }
    orvane::platform::Clock& clock = orvane::platform::steady_clock();
    for (auto _ : bench) {
        auto applied = orvane::apply_save(*s.cache, save, s.player, s.navigator, s.original, s.dock, s.time_accel,
                                          s.commander, s.status_line);
        if (!applied) return bench.SkipWithError(applied.error().text.c_str());
        auto played = orvane::play_frame(game.opts(), s, clock);
        if (!played) return bench.SkipWithError(played.error().text.c_str());
    }
}
BENCHMARK(BM_GameLoadDaysOn)
    ->Args({0, 0, 0})
    ->Args({10'000'000, 0, 0})
    ->Args({10'000'000, 0, 1})
    ->Args({10'000'000, 1, 0})
    ->Args({9'999, 1, 0})
    ->Unit(benchmark::kMillisecond);

// The codec alone on the game's save: its text decoded, and the record encoded.
void BM_GameSaveDecode(benchmark::State& bench) {
    PlayedGame& game = played_game();
    if (!game.error().empty()) return bench.SkipWithError(game.error().c_str());
    orvane::RunState& s = game.state();
    const auto text = orvane::saves::encode_game(
        orvane::build_save(s.commander, s.player, &*s.navigator, s.original.has_value(), s.time_accel));
    if (!text) return bench.SkipWithError(text.error().text.c_str());
    for (auto _ : bench) {
        auto save = orvane::saves::decode_game(*text);
        if (!save) return bench.SkipWithError(save.error().text.c_str());
        benchmark::DoNotOptimize(save);
    }
    bench.counters["save_bytes"] = static_cast<double>(text->size());
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * text->size()));
}
BENCHMARK(BM_GameSaveDecode)->Unit(benchmark::kMillisecond);

void BM_GameSaveEncode(benchmark::State& bench) {
    PlayedGame& game = played_game();
    if (!game.error().empty()) return bench.SkipWithError(game.error().c_str());
    orvane::RunState& s = game.state();
    const orvane::saves::SaveGame save =
        orvane::build_save(s.commander, s.player, &*s.navigator, s.original.has_value(), s.time_accel);
    std::size_t size = 0;
    for (auto _ : bench) {
        auto text = orvane::saves::encode_game(save);
        if (!text) return bench.SkipWithError(text.error().text.c_str());
        size = text->size();
        benchmark::DoNotOptimize(text);
    }
    bench.counters["save_bytes"] = static_cast<double>(size);
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * size));
}
BENCHMARK(BM_GameSaveEncode)->Unit(benchmark::kMillisecond);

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
        if (arg == "--recording") {
            if (i + 1 >= argc) {
                std::cerr << "--recording needs a file\n";
                return false;
            }
            g_input.recording = fs::path(argv[++i]);
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator as the game sets it at its start: freed memory kept for
    // the next allocations. Without it every growth of a save's text takes fresh pages,
    // which the game's saves never do.
    orvane::keep_freed_memory();
    if (!take_arguments(argc, argv)) return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
