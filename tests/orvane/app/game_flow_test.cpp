#include "orvane/app/game_flow.hpp"

#include "orvane/actions/death_actions.hpp"
#include "orvane/app/play.hpp"
#include "orvane/death/escape.hpp"
#include "orvane/galaxy_map/galaxy_map.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saving/apply.hpp"
#include "support/app/played_game.hpp"
#include "support/audio/recording_audio.hpp"
#include "support/media/ppm_reader.hpp"
#include "support/navigation/live_world.hpp"
#include "support/navigation/verified_world.hpp"
#include "support/saves/builders.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/session/recording.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using input::WindowKey;
using orv_test::session::RecordingBuilder;
using Lines = std::vector<std::string>;

constexpr double kTwentyMs = 0.02;

// A clock that moves 20 ms at every look.
class StepClock final : public platform::Clock {
public:
    std::chrono::nanoseconds now() override { return t_ += std::chrono::milliseconds(20); }
    void sleep_until(std::chrono::nanoseconds) override {}

private:
    std::chrono::nanoseconds t_{};
};

// The loop's state over a headless window, the synthetic screen's cache, a recording audio
// and a session replaying `frames` (a live session without them).
struct Rig {
    testing_support::TempFolder folder;
    orv_test::audio::CallLog log = std::make_shared<Lines>();
    std::unique_ptr<RunState> state;
    std::ostringstream session_errors;
    StepClock clock;

    explicit Rig(const RecordingBuilder* frames = nullptr,
                 std::vector<orv_content::Asset> assets = orv_test::screen::screen_assets(4)) {
        auto cache = std::make_shared<const orv_content::VerifiedCache>(orv_test::screen::verified_cache(std::move(assets)));
        std::optional<fs::path> replay;
        if (frames) {
            replay = folder / "game.rec";
            frames->write(*replay);
        }
        auto session = session::Session::open(std::nullopt, replay, "", "", true, session_errors);
        EXPECT_TRUE(session.ok()) << session.error().text;
        auto screen = screen::Screen::create(*cache);
        EXPECT_TRUE(screen.ok());
        auto recorder = std::make_unique<orv_test::audio::RecordingAudio>(log);
        recorder->flags_value.events = {1, 1, 1, 1, 1, 1, 1, 1};
        settings::Config config;
        // The headless window stands for the one the preferences ask for, so that no frame
        // opens a window of the display in its place.
        const display::WindowRequest request = display::window_request(config.display, false);
        state.reset(new RunState{
            std::move(cache), std::nullopt, std::move(*screen), folder.path(), config,
            prefs::Prefs::from_config(config, false), std::move(*session), {}, {},
            display::GameWindow(std::make_unique<platform::HeadlessWindow>(request.width, request.height)), request, {},
            false, sound::GameAudio(std::move(recorder))});
    }
    Lines take() {
        Lines l = std::move(*log);
        log->clear();
        return l;
    }
};

session::Frame frame_of(std::vector<WindowKey> pressed, bool left, std::uint8_t active = 1) {
    session::Frame f;
    f.dt = kTwentyMs;
    f.width = 640;
    f.height = 480;
    f.active = active;
    f.left = left;
    f.keys_down = pressed;
    f.pressed = pressed;
    f.pressed_repeat = pressed;
    return f;
}

TEST(GameFlow, WhoEndsTheGameOverScreenEarly) {
    struct Case {
        const char* label;
        session::Frame input;
        bool left_before, replay, capture;
        bool want;
    };
    const Case kCases[] = {
        {"a key newly pressed", frame_of({WindowKey::Space}, false), false, false, false, true},
        {"a modifier counts as a key", frame_of({WindowKey::LeftShift}, false), false, false, false, true},
        {"the left button pressed", frame_of({}, true), false, false, false, true},
        {"the left button held from before", frame_of({}, true), true, false, false, false},
        {"nothing", frame_of({}, false), false, false, false, false},
        {"in a replay", frame_of({WindowKey::Space}, true), false, true, false, false},
        {"under the capture", frame_of({WindowKey::Space}, true), false, false, true, false},
        {"the window not active", frame_of({WindowKey::Space}, true, 0), false, false, false, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(game_over_dismissed(c.input, c.left_before, c.replay, c.capture), c.want) << c.label;
}

TEST(GameFlow, RestartRoute) {
    struct Case {
        bool early, skip_intro, capture;
        Restart want;
    };
    const Case kCases[] = {
        {false, false, false, Restart::Intro},
        {true, false, false, Restart::NewGame},
        {false, true, false, Restart::NewGame},
        {false, false, true, Restart::NewGame},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(restart_route(c.early, c.skip_intro, c.capture), c.want) << c.early << c.skip_intro << c.capture;
}

TEST(GameFlow, TheGameOverScreenOfARunOutDeath) {
    saves::Commander commander;
    commander.name = "Odrin Vael-9";
    flight::Flight player;
    EXPECT_FALSE(game_over_of(player, commander, nullptr).has_value()) << "no death";
    player.death = death::Death{};
    EXPECT_FALSE(game_over_of(player, commander, nullptr).has_value()) << "a death still running";
    player.death->remaining = 0;
    player.death->phase = death::DeathPhase::GameOver;

    const auto without = game_over_of(player, commander, nullptr);
    ASSERT_TRUE(without.has_value());
    EXPECT_EQ(*without, gameover::GameOver::tombstone("ODRIN VAEL-9", galaxy_map::date_short_text(0)));
    EXPECT_EQ(without->stage, gameover::Stage::Showing);
    EXPECT_EQ(without->counter, 250'000);

    // Dated from the navigator's start clock: three days and an hour into the game.
    navigation::Navigator n = orv_test::navigation::navigator_of({orv_test::navigation::body({})});
    n.start_clock = 7'000'000'000.0;
    n.clock = n.start_clock + 3 * 86'400 + 3'600;
    const auto dated = game_over_of(player, commander, &n);
    ASSERT_TRUE(dated.has_value());
    EXPECT_EQ(dated->date, galaxy_map::date_short_text(3 * 86'400 + 3'600));
    EXPECT_NE(dated->date, galaxy_map::date_short_text(n.clock));
}

TEST(GameFlow, DestructionAtAnEmptyHull) {
    struct Case {
        const char* label;
        bool navigator, dying;
        std::uint16_t hull, maximum;
        std::uint32_t general;
        bool destroyed;
        Lines sounds;
        Lines texts;
        camera::ViewMode view;
    };
    const Lines lost = {"stop_song", "play_sample 5 63 -1", "play_sample 31 63 -1", "play_sample 31 63 -1",
                        "play_sample 31 63 -1"};
    const Lines escaped = {"play_sample 5 63 -1", "play_sample 31 63 -1", "play_sample 31 63 -1",
                           "play_sample 32 63 -1"};
    const Case kCases[] = {
        {"no navigator", false, false, 0, 400, 0, false, {}, {}, camera::ViewMode::Rear},
        {"a death already running", true, true, 0, 400, 0, false, {}, {}, camera::ViewMode::Rear},
        {"a maximum hull of 0", true, false, 0, 0, 0, false, {}, {}, camera::ViewMode::Rear},
        {"hull left", true, false, 1, 400, 0, false, {}, {}, camera::ViewMode::Rear},
        {"lost", true, false, 0, 400, 0, true, lost, {}, camera::ViewMode::External},
        {"the capsule", true, false, 0, 400, death::kCapsuleBit, true, escaped, {"Escape Capsule launched."},
         camera::ViewMode::Front},
        {"the fighter (with a capsule too)", true, false, 0, 400, death::kFighterBit | death::kCapsuleBit, true,
         escaped, {"\"Dezedirezo\" fighter launched."}, camera::ViewMode::Front},
    };
    for (const Case& c : kCases) {
        Rig rig;
        RunState& s = *rig.state;
        if (c.navigator)
            s.navigator = orv_test::navigation::navigator_of({orv_test::navigation::body({.position = {0, 0, 5'000'000}})});
        if (c.dying) s.player.death = death::Death{};
        s.player.hull = {c.hull, c.maximum};
        s.player.loadout.general = c.general;
        s.view.view = camera::ViewMode::Rear;
        rig.take();
        EXPECT_EQ(destroy_at_empty_hull(s), c.destroyed) << c.label;
        Lines sounds;
        for (const std::string& l : rig.take())
            if (l.starts_with("play_sample") || l == "stop_song") sounds.push_back(l);
        EXPECT_EQ(sounds, c.sounds) << c.label;
        Lines texts;
        for (const messages::Event& e : s.pending_log.events()) {
            EXPECT_EQ(e.kind, kEscapeChannel) << c.label;
            texts.push_back(e.text);
        }
        EXPECT_EQ(texts, c.texts) << c.label;
        EXPECT_EQ(s.view.view, c.view) << c.label;
    }
}

// A death that runs out at 20 ms a frame raises the game-over screen in the countdown's
// 251st frame; the screen then takes 956 frames, the last of them undrawn, and a screen
// that runs out in a replay goes back to the intro, which quits when the replay is spent.
TEST(GameFlow, CountdownAndGameOverFramesAtTwentyMilliseconds) {
    RecordingBuilder frames;
    frames.idle(251 + 956, kTwentyMs);
    Rig rig(&frames);
    RunState& s = *rig.state;
    s.player.death = death::Death{};
    Options opts;
    std::size_t countdown = 0;
    while (!s.game_over) {
        ASSERT_LT(countdown, 300u);
        const auto played = play_frame(opts, s, rig.clock);
        ASSERT_TRUE(played.ok()) << played.error().text;
        ++countdown;
    }
    EXPECT_EQ(countdown, 251u);
    EXPECT_EQ(s.frame_counter, 251u);
    std::size_t shown = 0;
    while (s.session.replay_finished() == false) {
        auto goes_on = play_frame(opts, s, rig.clock);
        ASSERT_TRUE(goes_on.ok()) << goes_on.error().text;
        ++shown;
        if (!*goes_on) break;
    }
    // The 956th frame ran the screen out; the intro found the replay spent and quit.
    EXPECT_EQ(shown, 956u);
    EXPECT_EQ(s.frame_counter, 251u + 955u);
}

// --capture-gameover: a shot of every 20th frame, the run ended at 700 frames.
TEST(GameFlow, TheGameOverCapture) {
    Rig rig;
    RunState& s = *rig.state;
    const fs::path shots = rig.folder / "over";
    fs::create_directories(shots);
    Options opts;
    opts.capture_gameover = shots;
    s.game_over = gameover::GameOver::tombstone(kCaptureCommander, galaxy_map::date_short_text(0));
    s.capture_mode = true;
    std::size_t frames = 0;
    for (;;) {
        auto goes_on = play_frame(opts, s, rig.clock);
        ASSERT_TRUE(goes_on.ok()) << goes_on.error().text;
        ++frames;
        if (!*goes_on) break;
        ASSERT_LT(frames, 1000u);
    }
    EXPECT_EQ(frames, 700u);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(shots)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 35u);
    EXPECT_EQ(names.front(), "gameover-0000.ppm");
    EXPECT_EQ(names.back(), "gameover-0680.ppm");
    for (const std::string& name : names) {
        EXPECT_EQ(fs::file_size(shots / name), 921'615u) << name;
        std::ifstream in(shots / name, std::ios::binary);
        std::string head(15, '\0');
        in.read(head.data(), 15);
        EXPECT_EQ(head, "P6\n640 480\n255\n") << name;
    }
    // The capture's screen was never ended by the frames' keys.
    EXPECT_TRUE(s.game_over.has_value());
    EXPECT_EQ(s.game_over->counter, 250'000 - 700 * 994);
}

// A live player ends the screen at once; with the capture a key does nothing; a restart
// whose new game cannot be made ends the run with the navigator's text.
TEST(GameFlow, EndedEarlyRestartsANewGame) {
    Rig rig;
    RunState& s = *rig.state;
    s.game_over = gameover::GameOver::tombstone("ODRIN", "1-JAN-3250");
    auto& window = static_cast<platform::HeadlessWindow&>(s.window.platform());
    platform::InputState pressed;
    pressed.keys_down = {WindowKey::Space};
    pressed.pressed = {WindowKey::Space};
    window.set_input(pressed);
    Options opts;
    const auto ended = play_frame(opts, s, rig.clock);
    ASSERT_FALSE(ended.ok());
    EXPECT_EQ(ended.error().text, "no system tables");
}

// A game over that runs out in a replay goes back to the intro. There L opens the load
// picker, and the save chosen in it reads but would not restore: the picker keeps it with
// the reason on its page and in the error stream, and the game goes on; the run ends only
// when the replay does, without an error.
TEST(GameFlow, TheRestartsLoadKeepsASaveTheRestoreRefusesInThePicker) {
    RecordingBuilder frames;
    frames.idle(1, kTwentyMs).keys({WindowKey::L}, kTwentyMs).keys({WindowKey::Enter}, kTwentyMs).idle(2, kTwentyMs);
    Rig rig(&frames, orv_test::screen::coded_screen_assets(4));
    RunState& s = *rig.state;
    const auto written = saves::save_named(s.saves, "wreck", orv_test::saves::sample_save());
    ASSERT_TRUE(written.ok()) << written.error().text;
    const auto restored = restore_save(*s.cache, orv_test::saves::sample_save());
    ASSERT_FALSE(restored.ok());
    const std::string reason = restored.error().text;
    s.game_over = gameover::GameOver::tombstone("ODRIN", "1-JAN-3250");
    s.game_over->counter = gameover::kLastCounter + 1;  // runs out in the first frame

    Options opts;
    testing::internal::CaptureStderr();
    std::size_t played = 0;
    for (;;) {
        const auto goes_on = play_frame(opts, s, rig.clock);
        ASSERT_TRUE(goes_on.ok()) << goes_on.error().text;
        ++played;
        if (!*goes_on) break;
        ASSERT_LT(played, 10u);
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(played, 1u);  // the game-over frame ran the intro, and the intro the picker
    EXPECT_TRUE(s.session.replay_finished());
    EXPECT_NE(errors.find("LOAD ERROR: Cannot load " + written->string() + ": " + reason + "\n"), std::string::npos)
        << errors;
    // The last page drawn is the picker's, the save listed and the reason below it.
    const std::uint32_t heading = orv_test::screen::colour(16);
    EXPECT_EQ(orv_test::screen::read_text(s.screen.rgb, 32, 8, orv_test::screen::colour(17)), "Load Commander");
    EXPECT_EQ(orv_test::screen::read_text(s.screen.rgb, 48, 28, orv_test::screen::colour(15)), "wreck.json");
    std::string note;
    for (int line = 0; line < 7; ++line) {
        const std::string text = orv_test::screen::read_text(s.screen.rgb, 32, 68 + 10 * line, heading);
        if (text.empty()) break;
        note += (note.empty() ? "" : " ") + text;
    }
    EXPECT_EQ(note, "Cannot load wreck.json: " + reason);
}

// The navigator's hand-made world, where a new game of start type 3 begins docked at the
// station of slot 112, with the screen's assets.
std::vector<orv_content::Asset> startable_world() {
    orv_test::navigation::WorldCache world;
    world.systems.dos_u32(20496, 0x02A3D715);
    world.galaxy.fill_density(255);
    world.models.model(38, {.radius_a = 40, .radius_b = 30, .has_stats = 1}).stats(38, {.s0 = 9000, .s6 = 100});
    std::vector<orv_content::Asset> assets = orv_test::navigation::world_assets(world);
    for (orv_content::Asset& a : orv_test::screen::screen_assets(4))
        if (std::none_of(assets.begin(), assets.end(), [&](const orv_content::Asset& b) { return b.id == a.id; }))
            assets.push_back(std::move(a));
    return assets;
}

// A game over ended by a key: the new game of the start type in use replaces the running
// game and every restart reset is made.
TEST(GameFlow, RestartIntoANewGame) {
    Rig rig(nullptr, startable_world());
    RunState& s = *rig.state;
    s.start_type = 3;
    s.game_over = gameover::GameOver::tombstone("ODRIN", "1-JAN-3250");
    s.player.death = death::Death{};
    s.player.death->remaining = 0;
    s.player.death->phase = death::DeathPhase::GameOver;
    s.commander.name = "Odrin Vael";
    s.time_accel = 3;
    s.paused = s.status_open = s.port_services = true;
    s.view.view = camera::ViewMode::External;
    s.pending_log.add("Old news.", 2);
    s.world.scripts_started = true;
    s.world.present_missions = {4, 9};
    s.timer.carry = 7.5;
    s.status_line = "Old status.";
    s.screen.messages.insert("Old message.", "", false, 2, true);
    s.screen.cabin = 3;
    auto& window = static_cast<platform::HeadlessWindow&>(s.window.platform());
    platform::InputState pressed;
    pressed.keys_down = {WindowKey::Space};
    pressed.pressed = {WindowKey::Space};
    window.set_input(pressed);
    rig.take();

    Options opts;
    const auto goes_on = play_frame(opts, s, rig.clock);
    ASSERT_TRUE(goes_on.ok()) << goes_on.error().text;
    EXPECT_TRUE(*goes_on);
    EXPECT_FALSE(s.game_over.has_value());
    EXPECT_FALSE(s.game_over_viewer.has_value());
    ASSERT_TRUE(s.navigator.has_value());
    ASSERT_TRUE(s.navigator->new_game.has_value());
    EXPECT_EQ(s.navigator->new_game->start_type, 3);
    EXPECT_EQ(s.navigator->docked, std::optional<std::size_t>(2));
    EXPECT_TRUE(s.original.has_value());
    EXPECT_EQ(s.player.mode, flight::Mode::Docked);
    EXPECT_FALSE(s.player.death.has_value());
    EXPECT_EQ(s.player.combat.missiles[3], 130);
    EXPECT_EQ(s.commander, saves::Commander::defaults());
    EXPECT_EQ(s.time_accel, 0u);
    EXPECT_EQ(s.status_line, "New game.");
    EXPECT_EQ(s.view.view, camera::ViewMode::Front);
    EXPECT_FALSE(s.paused || s.status_open || s.port_services);
    EXPECT_TRUE(s.pending_log.empty());
    EXPECT_FALSE(s.world.scripts_started);
    EXPECT_TRUE(s.world.present_missions.empty());
    EXPECT_TRUE(s.world.docked_before);
    EXPECT_EQ(s.timer.carry, 0.0);
    // The screen starts over: none of the old game's log, its cockpit picture the first.
    for (const messages::Entry& entry : s.screen.messages.entries) EXPECT_NE(entry.text, "Old message.");
    EXPECT_EQ(s.screen.cabin, 0u);
    const Lines calls = rig.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "play_sample 16 63 -1"), calls.end()) << "the docked sound";
    EXPECT_EQ(s.frame_counter, 1u);

    // A second restart starts from the same blank screen, not from the one the new game
    // drew on.
    s.screen.messages.insert("Second message.", "", false, 2, true);
    s.screen.cabin = 4;
    ASSERT_TRUE(restart_new_game(s, 3).ok());
    EXPECT_TRUE(s.screen.messages.entries.empty());
    EXPECT_EQ(s.screen.cabin, 0u);
    EXPECT_EQ(s.screen.cabins.size(), screen::kCabins);
}

// The pause chain's Load, played from a recording through the game's frame, of a quick save
// that reads but that the restore refuses (its docked body 0 is no station): the
// picker stays open with the reason on its page, the whole refusal goes to standard error,
// and once the picker and the pages are left the game goes on as it was.
TEST(GameFlow, PauseChainLoadShowsTheRefusal) {
    // The main preference page's rows from the first: Down to the Load row.
    const std::vector<prefs::Row> rows = prefs::Prefs::from_config(settings::Config::defaults(), false).rows();
    std::size_t load_row = 0;
    while (load_row < rows.size() && rows[load_row].action.kind != prefs::ActionKind::Load) ++load_row;
    ASSERT_LT(load_row, rows.size());

    RecordingBuilder frames;
    frames.keys({WindowKey::Escape}).keys({WindowKey::Escape});
    for (std::size_t k = 0; k < load_row; ++k) frames.keys({WindowKey::Down});
    frames.keys({WindowKey::Enter});                        // the picker opens
    frames.keys({WindowKey::Enter}).idle(2);                // the save is chosen and refused
    frames.keys({WindowKey::Escape});                       // the picker is left
    frames.keys({WindowKey::Escape}).keys({WindowKey::P});  // the pages, then the pause
    frames.idle(5);
    orv_test::app::DockedReplay game(frames);
    ASSERT_TRUE(game.ready());
    RunState& s = game.state();
    ASSERT_TRUE(s.navigator && s.navigator->docked);
    const std::size_t docked = *s.navigator->docked;
    const saves::Commander commander = s.commander;

    saves::SaveGame quick = build_save(s.commander, s.player, &*s.navigator, s.original.has_value(), s.time_accel);
    ASSERT_TRUE(quick.navigation.has_value());
    quick.navigation->docked = 0;
    const auto written = saves::save_quick(s.saves, quick);
    ASSERT_TRUE(written.ok()) << written.error().text;
    const auto restored = restore_save(*s.cache, quick);
    ASSERT_FALSE(restored.ok());
    const std::string reason = restored.error().text;
    EXPECT_EQ(reason, "Save's docking body 0 is not a station.");

    // The picker's page with the refusal, as the window must have shown it.
    auto expected = screen::Screen::create(*s.cache);
    ASSERT_TRUE(expected.ok()) << expected.error().text;
    const std::vector<screen::ListRow> listed = {{.text = "quick.json", .chosen = true}};
    expected->draw_pref_list("Load Commander", "Saved commanders:", listed,
                             "Click a save to load it (or Up/Down, Enter); Esc to go back",
                             "Cannot load quick.json: " + reason);
    std::size_t refusal_shown = 0;
    s.presenter.on_shown([&](display::GameWindow&) { refusal_shown += s.screen.rgb == expected->rgb; });

    testing::internal::CaptureStderr();
    game.frames(2 + load_row + 1);  // the picker's frames are read within the last of them
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "LOAD ERROR: Cannot load " + written->string() + ": " + reason + "\n");
    EXPECT_EQ(refusal_shown, 3u);  // every pass after the refused choice, the Escape's last
    EXPECT_TRUE(s.prefs.open);
    EXPECT_EQ(s.status_line, "Paused. Escape again for the preference pages.");

    game.frames(2);
    EXPECT_FALSE(s.prefs.open);
    EXPECT_FALSE(s.paused);
    const double clock = s.navigator->clock;
    game.frames(5);
    EXPECT_GT(s.navigator->clock, clock);
    EXPECT_EQ(s.navigator->docked, std::optional<std::size_t>(docked));
    EXPECT_EQ(s.commander, commander);
    EXPECT_EQ(s.player.mode, flight::Mode::Docked);
    EXPECT_TRUE(s.session.replay_finished());
}

}  // namespace
}  // namespace orvane
