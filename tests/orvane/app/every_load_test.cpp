// One save is one game, whichever way it is loaded and whatever game ran before. Four
// saves are made by F5 in games played here through the game's own start-up and frame:
// docked at a station (start 3), landed on the start port's pad after the autopilot set
// the ship down there, landed on the start world's bare ground, and in flight after the
// take-off. Each is then loaded by every way in: the start-up's `--load`, the intro's
// Load, and from a game of each of the four kinds the game over's Load, the preference
// pages' Load and Shift+F5. From the frame after the load on, every game leaves the same
// record, navigator, flight state and replay state as the start-up's load of the same
// save; the same status line (Shift+F5 names the file it loaded instead); and the same
// screen as the other ways in of its own status text.
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/app/play.hpp"
#include "orvane/frame/end_of_frame.hpp"
#include "orvane/frame/flight_stage.hpp"
#include "orvane/gameover/gameover.hpp"
#include "orvane/prefs/prefs.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saves/save_game.hpp"
#include "orvane/saving/apply.hpp"
#include "orvane/settings/config.hpp"
#include "support/app/json_differences.hpp"
#include "support/app/pad_climb.hpp"
#include "support/app/player_paths.hpp"
#include "support/app/replayed_game.hpp"
#include "support/app/run_state.hpp"
#include "support/app/whole_game.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/installation_cache.hpp"
#include "support/session/recording.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using input::WindowKey;
using orv_test::session::RecordingBuilder;

constexpr double kStep = 0.02;
// Frames a game of each kind runs before a load replaces it, and the frames compared after.
constexpr std::size_t kBefore = 8, kAfter = 12;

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

// What a frame leaves of the game: the record, the navigator and the commander as a save
// holds them, the replay state (the flight state's words among them; not the run's start
// berth, which stays where the run's new game began), the status line and the screen.
struct Seen {
    std::string game, line, status, screen;
};

Seen seen(const RunState& s) {
    Seen out;
    const auto text = saves::encode_game(build_save(s.commander, s.player, s.navigator ? &*s.navigator : nullptr,
                                                    s.original.has_value(), s.time_accel));
    out.game = text ? *text : text.error().text;
    const frame::ReplayWorld world{.navigator = s.navigator ? &*s.navigator : nullptr,
                                   .original = s.original ? &*s.original : nullptr,
                                   .berth = std::nullopt};
    const auto line = frame::replay_state_line(0, s.player, s.view.view, world);
    // The JSON object alone, without the line's tag and line feed.
    out.line = line ? line->substr(line->find('{'), line->rfind('}') - line->find('{') + 1) : line.error().text;
    out.status = s.status_line;
    out.screen = screen_digest(s.screen);
    return out;
}

// A game played here: the game's options on a data root of its own, its loop state and a
// still clock that moves 20 ms a frame.
struct Game {
    testing_support::TempFolder root;
    Options opts;
    std::unique_ptr<RunState> state;
    orv_test::app::StillClock clock;
};

// The installation and its content cache, made once for every game of the test.
struct Installation {
    orv_test::install::SyntheticInstallation installation{orv_test::exe::synthetic_exe(orv_test::exe::Release::Floppy)};
    std::shared_ptr<const orv_content::VerifiedCache> cache;
    Installation() {
        auto made = orv_test::app::game_cache(installation);
        EXPECT_TRUE(made.ok()) << made.error().text;
        if (made) cache = std::move(*made);
    }
};

Installation& installation() {
    static Installation made;
    return made;
}

// A game started from `recording` with the game arguments `args`, its saves folder holding
// `quick` as its quick save when given; null when it cannot start (a failure of the test).
std::unique_ptr<Game> start(const RecordingBuilder& recording, std::vector<std::string> args,
                            const std::optional<fs::path>& quick = std::nullopt) {
    Installation& i = installation();
    if (!i.cache) return nullptr;
    auto game = std::make_unique<Game>();
    const fs::path file = game->root / "input.rec";
    recording.write(file);
    args.insert(args.end(), {"--game", i.installation.game().string()});
    auto opts = orv_test::app::replay_options(game->root.path(), file, args);
    EXPECT_TRUE(opts.ok()) << opts.error().text;
    if (!opts) return nullptr;
    game->opts = std::move(*opts);
    fs::create_directories(game->root / "saves");
    if (quick) fs::copy_file(*quick, game->root / "saves" / "quick.json");
    auto state = orv_test::app::replay_state(i.cache, game->opts);
    EXPECT_TRUE(state.ok()) << state.error().text;
    if (!state) return nullptr;
    game->state = std::move(*state);
    auto started = start_game(game->opts, *game->state, game->clock);
    EXPECT_TRUE(started.ok() && *started) << (started.ok() ? "the intro ended the run" : started.error().text);
    if (!started.ok() || !*started) return nullptr;
    return game;
}

// One frame; false when it fails or ends the run (a failure of the test).
bool frame(Game& g) {
    g.clock.at += std::chrono::milliseconds(20);
    auto played = play_frame(g.opts, *g.state, g.clock);
    EXPECT_TRUE(played.ok()) << "frame " << g.state->frame_counter << ": " << played.error().text;
    EXPECT_TRUE(!played.ok() || *played) << "the run ended at frame " << g.state->frame_counter;
    return played.ok() && *played;
}

bool frames(Game& g, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        if (!frame(g)) return false;
    return true;
}

// The kinds of game, each a save and, before a load, a game loaded from it.
enum class Kind : std::uint8_t { Docked, Port, Ground, Flight };
constexpr Kind kKinds[] = {Kind::Docked, Kind::Port, Kind::Ground, Kind::Flight};
const char* name_of(Kind k) {
    switch (k) {
        case Kind::Docked: return "docked";
        case Kind::Port: return "landed at a port";
        case Kind::Ground: return "landed on bare ground";
        case Kind::Flight: return "in flight";
    }
    return "";
}

// The four saves, made by F5 where a player makes them, in `folder`.
struct Saves {
    testing_support::TempFolder folder;
    fs::path of(Kind k) const { return folder / (std::string(name_of(k)) + ".json"); }
};

// Frames until the next F5 has written the quick save, which is then kept as `to` (and
// taken out of the saves folder); false when none is written within `most` frames.
bool play_to_save(Game& g, const fs::path& to, std::size_t most) {
    const fs::path quick = g.root / "saves" / "quick.json";
    for (std::size_t k = 0; k < most; ++k) {
        if (!frame(g)) return false;
        if (!fs::exists(quick)) continue;
        fs::rename(quick, to);
        return true;
    }
    ADD_FAILURE() << "no save within " << most << " frames";
    return false;
}

void make_saves(Saves& saves) {
    const std::optional<orv_test::app::PathWorlds> worlds = orv_test::app::path_worlds();
    ASSERT_TRUE(worlds);
    constexpr std::size_t kMost = 2000;

    // Docked at the station of start 3, which begins there.
    {
        RecordingBuilder r;
        r.idle(5, kStep).keys({WindowKey::F5}, kStep).idle(5, kStep);
        auto g = start(r, {"--start", "3", "--skip-intro"});
        ASSERT_TRUE(g);
        ASSERT_TRUE(play_to_save(*g, saves.of(Kind::Docked), kMost));
        ASSERT_TRUE(g->state->navigator && g->state->navigator->docked);
        ASSERT_EQ(g->state->player.mode, flight::Mode::Docked);
    }
    // In flight after the new game's take-off (the intro's Space takes the default start);
    // then set down on the start world's ground beside the port: the ship put on the world's
    // ground sphere at rest, and the flight step's touchdown on the world.
    {
        RecordingBuilder r = orv_test::app::lifted_off();
        r.keys({WindowKey::F5}, kStep).idle(6, kStep).keys({WindowKey::F5}, kStep).idle(5, kStep);
        auto g = start(r, {});
        ASSERT_TRUE(g);
        RunState& s = *g->state;
        ASSERT_TRUE(play_to_save(*g, saves.of(Kind::Flight), kMost));
        ASSERT_TRUE(s.navigator && s.original);
        ASSERT_FALSE(s.navigator->takeoff.has_value()) << "still taking off";
        ASSERT_FALSE(s.navigator->docked.has_value());
        ASSERT_EQ(s.player.mode, flight::Mode::Flight);

        navigation::Navigator& nav = *s.navigator;
        const navigation::Body& moon = nav.bodies.at(worlds->start_world);
        const navigation::Triple64 at = s.original->absolute_position();
        double d[3], length = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            d[k] = static_cast<double>(at[k] - moon.position[k]);
            length += d[k] * d[k];
        }
        length = std::sqrt(length);
        const double ground = (static_cast<double>(moon.radius) + static_cast<double>(moon.second_radius)) / 2 +
                              static_cast<double>(s.original->collision_radius);
        navigation::Triple64 on_ground{};
        for (std::size_t k = 0; k < 3; ++k)
            on_ground[k] = moon.position[k] + static_cast<std::int64_t>(std::llround(d[k] / length * ground));
        s.original->teleport(on_ground);
        s.original->player.motion.velocity = {};
        s.original->player.set_speed = 0;
        frame::act_on_contact(s, nav, *s.original,
                              {.kind = frame::ContactKind::Touchdown, .body = worlds->start_world, .bay = 0});
        ASSERT_TRUE(nav.landed && nav.landed->index == worlds->start_world) << "no landing on the start world";
        ASSERT_TRUE(play_to_save(*g, saves.of(Kind::Ground), kMost));
        ASSERT_TRUE(nav.landed && nav.landed->index == worlds->start_world) << "the ship left the ground";
    }
    // The autopilot sets the ship down on the start port's pad again: its marker clicked on
    // the places list, time at 10,000x.
    {
        RecordingBuilder r = orv_test::app::lifted_off();
        const auto [x, y] = orv_test::app::place_point(worlds->start_row);
        r.keys({WindowKey::N}, kStep).idle(3, kStep).pointer(x, y, true, kStep).pointer(x, y, false, kStep);
        r.idle(3, kStep).keys({WindowKey::Key0}, kStep).idle(150, kStep);
        r.keys({WindowKey::F5}, kStep).idle(5, kStep);
        auto g = start(r, {});
        ASSERT_TRUE(g);
        RunState& s = *g->state;
        ASSERT_TRUE(play_to_save(*g, saves.of(Kind::Port), kMost));
        ASSERT_TRUE(s.navigator && s.navigator->landed) << "the autopilot never landed: " << s.status_line;
        ASSERT_EQ(s.navigator->landed->index, worlds->start_port);
    }
}

// The ways in.
enum class Way : std::uint8_t { StartUp, Intro, GameOver, Pages, QuickLoad };
const char* name_of(Way w) {
    switch (w) {
        case Way::StartUp: return "--load";
        case Way::Intro: return "the intro's Load";
        case Way::GameOver: return "the game over's Load";
        case Way::Pages: return "the preference pages' Load";
        case Way::QuickLoad: return "Shift+F5";
    }
    return "";
}

// The row of the Load action on the preference pages' main page.
std::size_t load_row() {
    const std::vector<prefs::Row> rows = prefs::Prefs::from_config(settings::Config::defaults(), false).rows();
    std::size_t row = 0;
    while (row < rows.size() && rows[row].action.kind != prefs::ActionKind::Load) ++row;
    EXPECT_LT(row, rows.size());
    return row;
}

// `save` loaded by `way`, from a game loaded from `before` when the way needs a game
// before; what each of the `kAfter` frames after the load leaves.
std::vector<Seen> load_by(Way way, const fs::path& save, const std::optional<fs::path>& before) {
    RecordingBuilder r;
    std::vector<std::string> args;
    std::size_t loading_frames = 0;  // the frames of the game before and of the load
    switch (way) {
        case Way::StartUp: args = {"--load", save.string()}; break;
        case Way::Intro:
            // L opens the intro's load picker, Enter takes its first (only) save.
            r.idle(3, kStep).keys({WindowKey::L}, kStep).keys({WindowKey::Enter}, kStep);
            break;
        case Way::GameOver:
            // The game-over frame runs the intro, whose L and Enter load the save.
            args = {"--load", before->string()};
            r.idle(kBefore + 1, kStep).keys({WindowKey::L}, kStep).keys({WindowKey::Enter}, kStep);
            loading_frames = kBefore + 1;
            break;
        case Way::Pages:
            // Escape pauses, Escape opens the pages, Down to Load, Enter opens the picker
            // and Enter takes its first (only) save.
            args = {"--load", before->string()};
            r.idle(kBefore, kStep).keys({WindowKey::Escape}, kStep).keys({WindowKey::Escape}, kStep);
            for (std::size_t k = 0; k < load_row(); ++k) r.keys({WindowKey::Down}, kStep);
            r.keys({WindowKey::Enter}, kStep).keys({WindowKey::Enter}, kStep);
            loading_frames = kBefore + 2 + load_row() + 1;
            break;
        case Way::QuickLoad:
            args = {"--load", before->string()};
            r.idle(kBefore, kStep).keys({WindowKey::LeftShift, WindowKey::F5}, kStep);
            loading_frames = kBefore + 1;
            break;
    }
    r.idle(kAfter + 2, kStep);
    auto g = start(r, args, save);
    if (!g) return {};
    RunState& s = *g->state;
    if (way == Way::GameOver) {
        if (!frames(*g, kBefore)) return {};
        // The game ends: its game-over screen has run out by the next frame.
        s.game_over = gameover::GameOver::tombstone("ODRIN VALE", "1-JAN-3200");
        s.game_over->counter = gameover::kLastCounter + 1;
        if (!frames(*g, 1)) return {};
    } else if (!frames(*g, loading_frames)) {
        return {};
    }
    EXPECT_TRUE(s.status_line.starts_with("Loaded ")) << "no load: " << s.status_line;
    std::vector<Seen> out;
    for (std::size_t k = 0; k < kAfter; ++k) {
        if (!frame(*g)) return out;
        out.push_back(seen(s));
    }
    return out;
}

// The first member of two frames' states that differs, for the message.
std::string first_difference(const Seen& a, const Seen& b) {
    if (a.game != b.game) return "the game: " + orv_test::app::json_differences(a.game, b.game).front();
    if (a.line != b.line) return "the replay state: " + orv_test::app::json_differences(a.line, b.line).front();
    if (a.status != b.status) return "the status line: \"" + a.status + "\" -> \"" + b.status + "\"";
    if (a.screen != b.screen) return "the screen";
    return "";
}

TEST(Loads, EveryLoadGivesTheSameGame) {
    Saves made;
    make_saves(made);
    if (HasFatalFailure()) return;

    struct Row {
        Way way;
        std::optional<Kind> before;
    };
    std::vector<Row> rows = {{Way::Intro, std::nullopt}};
    for (const Way way : {Way::GameOver, Way::Pages, Way::QuickLoad})
        for (const Kind before : kKinds) rows.push_back({way, before});

    for (const Kind kind : kKinds) {
        SCOPED_TRACE(orv_core::format("a save {}", name_of(kind)));
        const std::vector<Seen> want = load_by(Way::StartUp, made.of(kind), std::nullopt);
        ASSERT_EQ(want.size(), kAfter);
        // The save's own status line, as the start-up's load leaves it.
        std::string commander;
        {
            auto decoded = saves::load_game(made.of(kind));
            ASSERT_TRUE(decoded.ok()) << decoded.error().text;
            commander = decoded->commander.name;
        }
        std::optional<std::vector<Seen>> quick_loaded;  // the first Shift+F5 row's frames
        for (const Row& row : rows) {
            const std::string label = orv_core::format("{} from a game {}", name_of(row.way),
                                                       row.before ? name_of(*row.before) : "not yet begun");
            SCOPED_TRACE(label);
            const std::vector<Seen> got =
                load_by(row.way, made.of(kind), row.before ? std::optional(made.of(*row.before)) : std::nullopt);
            ASSERT_EQ(got.size(), kAfter);
            for (std::size_t k = 0; k < kAfter; ++k) {
                Seen expected = want[k];
                if (row.way == Way::QuickLoad) {
                    // Shift+F5 names the file it loaded; the screen shows that text.
                    if (expected.status == orv_core::format("Loaded commander {}.", commander))
                        expected.status = orv_core::format("Loaded quick.json. Commander {}.", commander);
                    expected.screen = quick_loaded ? (*quick_loaded)[k].screen : got[k].screen;
                }
                ASSERT_EQ(first_difference(expected, got[k]), "") << k + 1 << " frames after the load";
            }
            if (row.way == Way::QuickLoad && !quick_loaded) quick_loaded = got;
        }
    }
}

}  // namespace
}  // namespace orvane
