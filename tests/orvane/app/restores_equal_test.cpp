// Every save of every program recording restores equal. Each recording of
// support/app/program_recordings is replayed headless, in this process, by two games that
// play every frame in step (the same start-up, the same input frames). After every 50th
// frame the first game is saved as F5 saves it; the save is encoded, decoded and restored
// as a load restores one (its navigator rebuilt from the record, the flight state resumed),
// and the restored parts replace those of the second game, whose other state (the pages
// open, the keys held, the message log) is the first game's own. The restored game must
// save to the same text, and every frame after must leave both games in the same state:
// the same replay state line and the same screen. A difference names the recording, the
// frame and the members that differ.
//
// The check runs in the Release build's program suites (scripts/test); the sanitizer
// build leaves it out of CTest (tests/CMakeLists.txt), since it plays every recording twice.
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/app/play.hpp"
#include "orvane/frame/end_of_frame.hpp"
#include "orvane/frame/keys/station_keys.hpp"
#include "orvane/saves/save_game.hpp"
#include "orvane/saving/apply.hpp"
#include "support/app/json_differences.hpp"
#include "support/app/program_recordings.hpp"
#include "support/app/replayed_game.hpp"
#include "support/app/run_state.hpp"
#include "support/install/installation_cache.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using orv_test::app::ProgramRecording;

constexpr std::uint64_t kEvery = 50;
// The differences reported of one recording before its check gives up.
constexpr std::size_t kMostReported = 4;

// One of the two games: its options, loop state and still clock.
struct Game {
    Options opts;
    std::unique_ptr<RunState> state;
    orv_test::app::StillClock clock;
};

// FNV-1a over the 320x200 frame the screen shows.
std::string screen_digest(const screen::Screen& screen) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint32_t word : screen.rgb)
        for (int b = 0; b < 4; ++b) {
            h ^= (word >> (8 * b)) & 0xFF;
            h *= 0x100000001b3ull;
        }
    return orv_core::format("{:016x}", h);
}

// The state a frame leaves, as one JSON document: the replay state line's state and the
// screen's digest.
std::string frame_state(const RunState& s) {
    const frame::ReplayWorld world{.navigator = s.navigator ? &*s.navigator : nullptr,
                                   .original = s.original ? &*s.original : nullptr,
                                   .berth = s.start_berth};
    const auto line = frame::replay_state_line(s.frame_counter, s.player, s.view.view, world);
    const std::string json = line ? line->substr(std::string_view("REPLAY_STATE ").size()) : "{}";
    return orv_core::format(R"({{"line":{},"screen":"{}"}})", json.substr(0, json.find_last_not_of('\n') + 1),
                            screen_digest(s.screen));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n    " + line;
    return out;
}

// The save that F5 writes of `game`, as its text: the system settled first, as the key does.
orv_core::Result<std::string> saved_text(RunState& game) {
    keys::settle_for_save(game, orv_content::CacheLookup(*game.cache));
    return saves::encode_game(build_save(game.commander, game.player, game.navigator ? &*game.navigator : nullptr,
                                         game.original.has_value(), game.time_accel));
}

// The saved parts of `game` replaced by those restored from `text`. The player's hands
// stay on the controls: the DOS keyboards of the flight state it replaces (the keys held,
// their hold counts and repeat times) and the fraction of a millisecond its real-time clock
// carries go on, as the keys held and the frame timer of the loop state do; a save holds
// the game, not the input of the moment it was made. So does the space dust in view.
orv_core::Result<void> restore_into(RunState& game, const std::string& text) {
    ORV_TRY(saves::SaveGame decoded, saves::decode_game(text));
    ORV_TRY(RestoredGame restored, restore_save(*game.cache, std::move(decoded)));
    if (game.original && restored.original) {
        restored.original->keys = game.original->keys;
        restored.original->steering_keys = game.original->steering_keys;
        restored.original->player.key_hold = game.original->player.key_hold;
        restored.original->clock_us = game.original->clock_us;
    }
    // The space dust in view is drawn but never saved (nor was it by the DOS engine): a load
    // starts a new field. The game goes on with the field it had.
    if (game.navigator) restored.navigator.dust = std::move(game.navigator->dust);
    // Nor are the record's random words (a load starts them anew): the hits they pick, a
    // police shot's among them, go on as they were.
    restored.player.random = game.player.random;
    game.player = std::move(restored.player);
    game.navigator = std::move(restored.navigator);
    game.commander = std::move(restored.commander);
    game.time_accel = restored.acceleration;
    game.original = std::move(restored.original);
    set_port_geometry(*game.navigator, game.model_viewer ? &*game.model_viewer : nullptr);
    return {};
}

class RestoresEqual : public testing::TestWithParam<std::string> {};

TEST_P(RestoresEqual, AtEveryFiftiethFrame) {
    const ProgramRecording recording = orv_test::app::program_recording(GetParam());
    const orv_test::install::SyntheticInstallation installation(orv_test::exe::synthetic_exe(recording.release));
    const fs::path file = installation.folder.root() / (recording.name + ".rec");
    recording.input.write(file);
    auto cache = orv_test::app::game_cache(installation);
    ASSERT_TRUE(cache.ok()) << cache.error().text;

    // Each game has a data root of its own: their saves and screenshots stay apart.
    const testing_support::TempFolder second_root;
    const fs::path roots[2] = {installation.folder.root(), second_root.path()};
    Game games[2];
    for (int k = 0; k < 2; ++k) {
        std::vector<std::string> args = recording.args;
        args.insert(args.end(), {"--game", installation.game().string()});
        auto opts = orv_test::app::replay_options(roots[k], file, args);
        ASSERT_TRUE(opts.ok()) << opts.error().text;
        games[k].opts = std::move(*opts);
        auto state = orv_test::app::replay_state(*cache, games[k].opts);
        ASSERT_TRUE(state.ok()) << state.error().text;
        games[k].state = std::move(*state);
        auto started = start_game(games[k].opts, *games[k].state, games[k].clock);
        ASSERT_TRUE(started.ok()) << started.error().text;
        ASSERT_TRUE(*started) << "the intro ended the run";
    }
    RunState& original = *games[0].state;
    RunState& restored = *games[1].state;

    std::vector<std::string> reported;
    const auto report = [&](std::string text) {
        if (reported.size() < kMostReported) reported.push_back(recording.name + ": " + std::move(text));
    };
    std::optional<std::uint64_t> saved_at;  // the frame whose save the second game holds
    bool differing = false;                 // reported since that save
    std::uint64_t checks = 0;
    for (;;) {
        if (original.session.should_exit() || reported.size() >= kMostReported) break;
        bool goes_on = true;
        for (Game& g : games) {
            g.clock.at += std::chrono::milliseconds(20);
            auto played = play_frame(g.opts, *g.state, g.clock);
            ASSERT_TRUE(played.ok()) << recording.name << " frame " << g.state->frame_counter << ": "
                                     << played.error().text;
            goes_on = goes_on && *played;
        }
        const std::uint64_t frame = original.frame_counter;
        const std::string a = frame_state(original), b = frame_state(restored);
        if (a != b && !differing) {
            differing = true;
            report(orv_core::format("frame {}, {} after the save of frame {}, differs:{}", frame,
                                    saved_at ? frame - *saved_at : frame, saved_at.value_or(0),
                                    joined(orv_test::app::json_differences(a, b))));
        }
        if (!goes_on) break;
        // A save is refused while the commander is dead, and needs the live world.
        if (frame % kEvery != 0 || !original.navigator || original.game_over || original.player.death) continue;

        ++checks;
        const auto text = saved_text(original);
        (void)saved_text(restored);  // the second game settles as the first has
        if (!text) {
            report(orv_core::format("frame {}: the save is refused: {}", frame, text.error().text));
            continue;
        }
        if (auto done = restore_into(restored, *text); !done) {
            report(orv_core::format("frame {}: the save does not restore: {}", frame, done.error().text));
            continue;
        }
        saved_at = frame;
        differing = false;
        const auto again = saves::encode_game(build_save(restored.commander, restored.player, &*restored.navigator,
                                                         restored.original.has_value(), restored.time_accel));
        if (!again || *again != *text)
            report(orv_core::format("frame {}: the restored game saves differently:{}", frame,
                                    joined(orv_test::app::json_differences(*text, again ? *again : std::string()))));
    }
    EXPECT_TRUE(reported.empty()) << joined(reported);
    // Every recording outlasts its first save.
    EXPECT_GT(checks, 0u) << recording.name << " ended after " << original.frame_counter << " frames";
}

INSTANTIATE_TEST_SUITE_P(ProgramRecordings, RestoresEqual, testing::ValuesIn(orv_test::app::program_recording_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace orvane
