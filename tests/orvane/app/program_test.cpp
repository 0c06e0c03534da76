// Runs the built program with arguments, standard input from /dev/null (as the launcher
// starts it) or from a terminal, and checks its exit status and output; and its test
// variant, which recognises the synthetic installation of the test support.
#include "orv_audio/audio/audio.hpp"
#include "orv_audio/render/render_song.hpp"
#include "orv_audio/sink/mixer_sample_sink.hpp"
#include "orv_content/cache/archive.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/cli/cli.hpp"
#include "orvane/indexed/low_palette.hpp"
#include "support/app/program_recordings.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/install/installation_cache.hpp"
#include "support/media/png_reader.hpp"
#include "support/media/ppm_reader.hpp"
#include "support/session/recording.hpp"
#include "option_errors.hpp"
#include "program_runs.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <thread>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempFolder;

using testing_support::display_reachable;
using testing_support::lines_starting;
using testing_support::Outcome;
using testing_support::pictures_in;
using testing_support::replay_states;
using testing_support::run_program;
using testing_support::state_field;
using testing_support::state_frame;
using testing_support::state_list;

TEST(Program, VersionAndHelp) {
    Outcome r = run_program({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "orvane 0.9.27\n");
    EXPECT_EQ(r.err, "");

    r = run_program({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, cli::help_text() + "\n");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 23);

    // -h anywhere wins over --version, and nothing else is checked.
    r = run_program({"--version", "--bogus", "-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, cli::help_text() + "\n");
    r = run_program({"--load", "-V"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "orvane 0.9.27\n");
}

// The test variant's help and version lines name it, and its help says what it plays, the
// synthetic installation, where the game's speaks of a player's installation; every other
// line is the game's. A command line it refuses ends in its own usage line.
TEST(Program, TheTestVariantsHelpNamesItAndTheSyntheticInstallation) {
    const Outcome version = run_program({"--version"}, {}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "orvane-fixture 0.9.27\n");
    const Outcome r = run_program({"--help"}, {}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0);
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    const std::vector<std::string> variant = lines(r.out), game = lines(cli::help_text());
    ASSERT_EQ(variant.size(), game.size()) << r.out;
    std::vector<std::string> differ;
    for (std::size_t k = 0; k < game.size(); ++k)
        if (variant[k] != game[k]) differ.push_back(variant[k]);
    ASSERT_EQ(differ.size(), 5u) << r.out;
    EXPECT_EQ(differ[0], "orvane-fixture 0.9.27");
    EXPECT_NE(differ[1].find("test variant"), std::string::npos) << differ[1];
    EXPECT_NE(differ[2].find("synthetic-game --layout floppy DIR/game, then --root DIR"), std::string::npos)
        << differ[2];
    EXPECT_TRUE(differ[3].starts_with("Usage: orvane-fixture [--game ")) << differ[3];
    EXPECT_TRUE(differ[4].starts_with("  --game DIR         the synthetic game folder")) << differ[4];
    EXPECT_EQ(r.out.find("real installation"), std::string::npos);
    EXPECT_EQ(r.out.find("orvane "), std::string::npos) << "the help names the game: " << r.out;

    const std::string usage = cli::usage_text();
    ASSERT_TRUE(usage.starts_with("Usage: orvane ["));
    const std::string fixture_usage = "Usage: orvane-fixture " + usage.substr(std::string("Usage: orvane ").size());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"}, {"--dev", "--dev"}}) {
        const Outcome refused = run_program(args, {}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, "ORVANE ERROR: Unknown argument " + args.back() + ". " + fixture_usage + "\n");
    }
}

TEST(Program, EveryOptionErrorIsFatalWithoutWaiting) {
    // The runs are independent: started together, they take the time of a few.
    const auto& rows = testing_support::option_errors();
    std::vector<std::future<Outcome>> runs;
    for (const auto& row : rows) {
        std::vector<std::string> env;
        if (row.orv_dev) env.push_back("ORV_DEV=" + *row.orv_dev);
        runs.push_back(std::async(std::launch::async, [args = row.args, env] { return run_program(args, env); }));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Outcome r = runs[i].get();
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(rows[i].args);
        EXPECT_EQ(r.err, "ORVANE ERROR: " + rows[i].text + "\n") << ::testing::PrintToString(rows[i].args);
        EXPECT_EQ(r.out, "");
    }
}

TEST(Program, AStartWithoutGameFilesStopsBeforeTheCache) {
    TempFolder tmp;
    const std::string game = (tmp / "game").string();
    const std::string not_found = "ORVANE ERROR: The Varanthe: Vessamund game files were not found in " + game +
                                  ".\nPut the game files in a `game` folder beside the checkout (play.bat), or start the "
                                  "game with --game <folder containing VESSAMND.EXE>.\n";
    // Every option that parses, flags repeated where allowed: the run still stops at the
    // missing game files.
    Outcome r = run_program({"--root", tmp.path().string(), "--start", "3", "--skip-intro", "--dev", "--load", "s.json",
                         "--smoke-frames", "+12", "--videos", "v", "--capture", "c", "--capture-planet", "c",
                         "--capture-traffic", "c", "--capture-start", "c", "--capture-prefs", "c", "--capture-intro", "c",
                         "--capture-display", "c", "--capture-gameover", "c", "--capture-save", "c", "--record", "r",
                         "--replay", "p", "--replay-exit", "--replay-exit"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Start type 3 is the Kelvrin mapping (F998) and is not verified against the executed original.\n" +
                         not_found);

    // The executable's name in any case passes this step: the inspection then finds that
    // "MZ" is no executable.
    tmp.write("game/vessamnd.exe", "MZ");
    r = run_program({"--root", tmp.path().string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("ORVANE ERROR: The game files in " + game + " could not be read: ")) << r.err;

    // The music pack needs only the MUSIC folder, which is missing here.
    r = run_program({"--root", tmp.path().string(), "--prepare-music"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "ORVANE ERROR: Music pack generation failed: cannot build music.bin: found 0 of 17 songs\n");
    EXPECT_FALSE(fs::exists(tmp / "music.bin"));

    // The developer sandbox passes the command line with ORV_DEV.
    r = run_program({"--start", "sol"}, {"ORV_DEV=1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("ORVANE ERROR: The Varanthe: Vessamund game files were not found in ")) << r.err;
}

namespace install = orv_test::install;
namespace exe = orv_test::exe;

const std::string kSkipIntroNotice = "--skip-intro: the logo sequence and the credits are not shown.\n";
struct Installation {
    const char* label;
    exe::Release release;
    install::Options options;
};
// A CD installation with its videos, and a floppy one whose executable is VESSAMND.DAT.
const Installation kInstallations[] = {
    {"cd", exe::Release::Cd, {"VESSAMND.EXE", true}},
    {"floppy", exe::Release::Floppy, {"VESSAMND.DAT", false}},
};

std::string videos_line(const install::GameFolder& folder, const Installation& i) {
    return i.options.videos ? "CD videos: 1 clips in " + (folder.game() / "DATA").string() + ".\n" : "";
}

// The game's test variant recognises the synthetic installation, builds its content cache,
// locates the videos, makes the screen and the saves folder, reads the preferences and
// opens the input session, and stops at the window when there is no display; the shipped
// game refuses the same folder at the inspection.
TEST(Program, StartUpWithoutADisplayStopsAtTheWindow) {
    for (const Installation& i : kInstallations) {
        SCOPED_TRACE(i.label);
        const exe::SyntheticExe& x = exe::synthetic_exe(i.release);
        const install::GameFolder folder(x.exe, x.mission_dat, i.options);
        const std::string game = folder.game().string();
        Outcome r = run_program({"--root", folder.root().string()}, {"DISPLAY="}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        EXPECT_EQ(r.status, 2);
        const std::string head = videos_line(folder, i) + "ORVANE ERROR: Cannot open game window: ";
        EXPECT_TRUE(r.err.starts_with(head)) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(fs::is_directory(folder.root() / "saves"));

        r = run_program({"--root", folder.root().string()});
        EXPECT_EQ(r.status, 2);
        const std::string refused = "ORVANE ERROR: The game files in " + game +
                                    " could not be read: source inspection failed; no cache written:\n";
        EXPECT_TRUE(r.err.starts_with(refused)) << r.err;
        const std::string finding = orv_core::format("\n{} [unsupported_executable]: ", i.options.executable_name);
        EXPECT_NE(r.err.find(finding), std::string::npos) << r.err;
    }
}

// --prepare-music renders the songs of the synthetic installation into music.bin; the same
// songs rendered on one worker give the same bytes; a second run keeps the pack; and the
// audio engine plays a song's track from it until the song's last tick.
TEST(Program, PrepareMusic) {
    namespace render = orv_audio::render;
    namespace library = orv_audio::library;
    const orv_test::exe::SyntheticExe& x = orv_test::exe::synthetic_exe(orv_test::exe::Release::Cd);
    const orv_test::install::GameFolder folder(x.exe, x.mission_dat);
    const fs::path pack = folder.root() / "music.bin";

    Outcome r = run_program({"--root", folder.root().string(), "--prepare-music"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Rendered " + pack.string() + " (all music tracks)\n");
    ASSERT_EQ(fs::file_size(pack), 9831220u);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder.root())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"game", "music.bin"}));  // no working folder

    // Each track lasts to its song's last tick and one second beyond: song 0 has 1,440 ticks.
    const library::MusicLibrary songs(folder.game() / "MUSIC");
    auto music = render::RenderedMusic::load_music_bin(pack);
    ASSERT_TRUE(music.ok()) << music.error().text;
    for (std::uint32_t i = 0; i < library::kSongCount; ++i) {
        auto song = songs.load(i);
        ASSERT_TRUE(song.ok()) << song.error().text;
        EXPECT_EQ(music->tracks.at(i)->size(), render::frame_of_tick(song->duration_ticks(), song->tempo, song->division) + 22050) << i;
    }
    EXPECT_EQ(music->tracks.at(0)->size(), 287581u);

    TempFolder one;
    render::RenderOptions single;
    single.workers = 1;
    single.progress = [](const std::string&) {};
    auto written = render::RenderedMusic::ensure_music_bin(songs, one / "music.bin", single);
    ASSERT_TRUE(written.ok()) << written.error().text;
    EXPECT_TRUE(*written);
    EXPECT_TRUE(read_file(one / "music.bin") == read_file(pack));

    r = run_program({"--root", folder.root().string(), "--prepare-music"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Using the existing " + pack.string() + "\n");
    EXPECT_EQ(r.err, "");

    // A pack that is there but not valid is reported, not used.
    TempFolder bad;
    bad.write("music.bin", "not a pack");
    r = run_program({"--root", bad.path().string(), "--prepare-music"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "ORVANE ERROR: Music pack generation failed: invalid music.bin header\n");

    // Song 0 through the engine over a mixer with no device: its track sample for sample,
    // since the music stream plays at volume 63, gain 1.0.
    const std::vector<std::int16_t> track = *music->tracks.at(0);
    auto sink = orv_audio::sink::MixerSampleSink::create(nullptr);
    const std::shared_ptr<orv_audio::sink::SharedMixer> mixer = sink->shared();
    auto engine = orv_audio::audio::AudioEngine::create(songs, std::move(sink), std::move(*music));
    ASSERT_TRUE(engine.play_song(0).ok());
    std::vector<std::int16_t> heard(track.size() - 10);
    mixer->mixer.mix_into(heard);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), track.begin()));
    // Tick 1,440 falls due after 1,440 x 1,605,632 / 192 = 12,042,240 us.
    engine.tick(std::chrono::microseconds(12042239));
    EXPECT_FALSE(engine.song_done());
    EXPECT_TRUE(mixer->mixer.music_stream());
    engine.tick(std::chrono::microseconds(1));
    EXPECT_TRUE(engine.song_done());
    EXPECT_FALSE(mixer->mixer.music_stream());
}

// What the audio step says without a music pack: the pack is named; a machine without a
// sound device adds the engine's line about it. Then the stop's lines.
void expect_sounds_then_stop(const std::string& err, const std::string& head, const fs::path& root,
                             const std::string& stop) {
    ASSERT_TRUE(err.starts_with(head)) << err;
    std::istringstream lines(err.substr(head.size()));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const std::string pack = (root / "music.bin").string();
    EXPECT_TRUE(line.starts_with("could not load music bundle " + pack + ": ")) << err;
    std::vector<std::string> rest;
    while (std::getline(lines, line)) rest.push_back(line + "\n");
    // No stop: only the audio lines.
    const auto stop_lines = static_cast<std::size_t>(std::count(stop.begin(), stop.end(), '\n'));
    if (stop_lines > 0) {
        ASSERT_GE(rest.size(), stop_lines) << err;
        std::string tail;
        for (std::size_t k = rest.size() - stop_lines; k < rest.size(); ++k) tail += rest[k];
        EXPECT_EQ(tail, stop);
        rest.resize(rest.size() - stop_lines);
    }
    for (std::size_t k = 0; k < rest.size(); ++k)
        EXPECT_TRUE(rest[k].starts_with("Audio output is unavailable: ")) << err;
}

// Three frames of the intro with nothing pressed, replayed with --replay-exit.
std::string idle_intro(const fs::path& folder) {
    const fs::path path = folder / "intro.rec";
    orv_test::session::RecordingBuilder().idle(3, 0.02).write(path);
    return path.string();
}

TEST(Program, StartUpOpensTheWindowMakesTheSoundsAndRunsTheIntro) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    for (const Installation& i : kInstallations) {
        SCOPED_TRACE(i.label);
        const exe::SyntheticExe& x = exe::synthetic_exe(i.release);
        const install::GameFolder folder(x.exe, x.mission_dat, i.options);
        Outcome r = run_program({"--root", folder.root().string(), "--replay", idle_intro(folder.root()), "--replay-exit"},
                                {}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        // The intro draws its scenes with the installation's intro models until the replay
        // runs out, which quits.
        EXPECT_EQ(r.status, 0);
        expect_sounds_then_stop(r.err, videos_line(folder, i), folder.root(), "");
        EXPECT_EQ(r.out, "");
        // Past the intro the start makes a new game and plays it until the replay runs out.
        r = run_program({"--root", folder.root().string(), "--skip-intro", "--replay", idle_intro(folder.root()),
                         "--replay-exit"},
                        {}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        EXPECT_EQ(r.status, 0);
        expect_sounds_then_stop(r.err, videos_line(folder, i), folder.root(), kSkipIntroNotice);
        // --smoke-frames makes the audio silent (no audio line) and plays the new game.
        r = run_program({"--root", folder.root().string(), "--smoke-frames", "3"}, {}, "/dev/null", -1,
                        ORVANE_FIXTURE_BINARY);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, videos_line(folder, i));
        EXPECT_EQ(r.out, "PASS: native window presented 3 frames using verified cabin artwork.\n");
    }
    // Every name in lower case, the folder named by --game: the same start.
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    TempFolder root;
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false, true});
    ASSERT_TRUE(fs::exists(folder.game() / "vessamnd.exe"));
    const Outcome r = run_program({"--root", root.path().string(), "--game", folder.game().string(), "--skip-intro",
                                   "--replay", idle_intro(root.path()), "--replay-exit"},
                                  {}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0);
    expect_sounds_then_stop(r.err, "", root.path(), kSkipIntroNotice);
}

// A smoke run plays its frames over the new game and passes only when it reached
// its count; recorded and replayed, it traces the player's state of every frame.
TEST(Program, SmokeRunsRecordedAndReplayed) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const std::string root = folder.root().string();
    const auto pass = [](int n) {
        return orv_core::format("PASS: native window presented {} frames using verified cabin artwork.\n", n);
    };

    Outcome r = run_program({"--root", root, "--smoke-frames", "1"}, {}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, pass(1));
    EXPECT_EQ(r.err, "");

    const std::string recording = (folder.root() / "smoke.rec").string();
    r = run_program({"--root", root, "--smoke-frames", "5", "--record", recording}, {}, "/dev/null", -1,
                    ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, pass(5));

    r = run_program({"--root", root, "--smoke-frames", "5", "--replay", recording}, {"ORV_TRACE_REPLAY_STATE=1"},
                    "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, pass(5));
    int frame = 0;
    // The default start stands on a starport's pad of its first system.
    const std::vector<std::string> keys{"\"altitude\":0",   "\"axes\":",         "\"dock\":8",
                                        "\"gear_down\":true", "\"hull\":",         "\"on_pad\":true",
                                        "\"port\":[\"",      "\"position\":[",    "\"set_speed\":0",
                                        "\"ship\":",          "\"source_mode\":48", "\"system\":\"Gateway\"",
                                        "\"takeoff\":null",   "\"time\":10256228640", "\"velocity\":",
                                        "\"view\":\"Front\""};
    for (const std::string& line : lines_starting(r.err, "")) {  // every line a REPLAY_STATE
        SCOPED_TRACE(line);
        ASSERT_TRUE(line.starts_with(orv_core::format("REPLAY_STATE {{\"frame\":{},\"state\":{{", frame)));
        std::size_t at = 0;
        for (const std::string& key : keys) {  // present, in sorted order
            const std::size_t found = line.find(key, at);
            ASSERT_NE(found, std::string::npos) << key;
            at = found + key.size();
        }
        EXPECT_TRUE(line.ends_with("}}"));
        ++frame;
    }
    EXPECT_EQ(frame, 5);

    // A replay that runs out before the count ends the run with an error, not a PASS.
    r = run_program({"--root", root, "--smoke-frames", "9", "--replay", recording, "--replay-exit"}, {}, "/dev/null", -1,
                    ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ORVANE ERROR: The smoke run ended after 5 of its 9 frames: the window was closed or the "
                     "replay ran out first.\n");

    // Start-ups that cannot go on end at their own step.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } stops[] = {
        {{"--load", (folder.root() / "saves" / "quick.json").string()},
         "ORVANE ERROR: Cannot load " + (folder.root() / "saves" / "quick.json").string() + ": "},
        // Start type 1's system is listed, but its one known hand-made layout has no port there.
        {{"--start", "1", "--skip-intro"}, " has no starport in slot 0x6e\n"},
    };
    for (const auto& stop : stops) {
        std::vector<std::string> args{"--root", root};
        args.insert(args.end(), stop.args.begin(), stop.args.end());
        r = run_program(args, {}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        EXPECT_EQ(r.status, 2) << stop.args[0];
        EXPECT_NE(r.err.find(stop.error), std::string::npos) << r.err;
    }
}

// A game's course on the synthetic installation, replayed under --dev in 20 ms frames: at the
// intro a type-3 start, docked; the developer hook empties the hull once the session clock
// reaches 1 s (the 50th frame, the intro's first); the death's 251 countdown frames; the
// game-over screen's 956 frames, the last undrawn; the intro again, its fifth frame
// starting type 3; ten frames of that game, whose commander the hook strikes at once.
TEST(Program, DeathGameOverAndANewGameReplayed) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    constexpr double kStep = 0.02;
    constexpr std::uint64_t kDeath = 48, kCountdown = 251, kGameOver = 956, kNewGameFrames = 10;
    using input::WindowKey;
    const fs::path recording = folder.root() / "game-flow.rec";
    orv_test::session::RecordingBuilder()
        .keys({WindowKey::Key3}, kStep)
        .idle(kDeath + 1 + kCountdown + kGameOver, kStep)
        .idle(4, kStep)
        .keys({WindowKey::Key3}, kStep)
        .idle(kNewGameFrames, kStep)
        .write(recording);

    const Outcome r = run_program({"--root", folder.root().string(), "--dev", "--replay", recording.string(), "--replay-exit"},
                                  {"ORV_DEV_DESTROY_AT=1", "ORV_TRACE_REPLAY_STATE=1"}, "/dev/null", -1,
                                  ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0) << r.err;

    const std::vector<std::string> traced = replay_states(r.err);
    ASSERT_EQ(traced.size(), kDeath + kCountdown + 1 + kNewGameFrames) << r.err.substr(0, 2000);
    for (std::uint64_t f = 0; f <= kDeath + kCountdown; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(state_frame(traced[f]), f);
        EXPECT_NE(state_field(traced[f], "dock"), "null") << "docked from the start";
        EXPECT_EQ(state_field(traced[f], "ship"), "38");
        if (f < kDeath) {
            EXPECT_EQ(state_list(traced[f], "hull"), "144,144");
        }
    }
    // The death frame: the hull emptied, its maximum kept, the view outside the ship.
    const std::string& death = traced[kDeath];
    EXPECT_EQ(state_list(death, "hull"), "0,144");
    EXPECT_NE(death.find("\"view\":\"External\""), std::string::npos) << death;
    // None for the game over; ten frames of the new game from D + 1,208.
    for (std::uint64_t k = 0; k < kNewGameFrames; ++k)
        EXPECT_EQ(state_frame(traced[kDeath + kCountdown + 1 + k]), kDeath + 1208 + k);
}

TEST(Program, TheSavesFolderMustBeARealFolder) {
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const fs::path saves = folder.root() / "saves";
    fs::create_directory(folder.root() / "elsewhere");
    struct Case {
        const char* label;
        std::function<void()> place;
    };
    const Case cases[] = {
        {"a link to a folder", [&] { fs::create_directory_symlink(folder.root() / "elsewhere", saves); }},
        {"a file", [&] { std::ofstream(saves) << "a file"; }},
        {"a link to nothing", [&] { fs::create_symlink(folder.root() / "nowhere", saves); }},
    };
    for (const Case& c : cases) {
        fs::remove(saves);
        c.place();
        const Outcome r = run_program({"--root", folder.root().string()}, {"DISPLAY="}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        EXPECT_EQ(r.status, 2) << c.label;
        EXPECT_EQ(r.err, "ORVANE ERROR: saves must be a real directory, not a link.\n") << c.label;
    }
    EXPECT_FALSE(fs::exists(folder.root() / "nowhere"));
}

// A name the user gives, or one a listing holds, that carries ESC, BEL and a line feed
// reaches standard error escaped: the terminal shows the name and takes from it no title,
// no screen clear and no line of its own.
TEST(Program, OutsideNamesAreShownEscaped) {
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Cd);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const std::string root = folder.root().string();
    const std::string name = "n\x1B]0;owned\x07\x1B[2J\nx";
    const std::string shown = "n\\u{1b}]0;owned\\u{7}\\u{1b}[2J\\nx";
    // A file where the recording's folder would be made.
    std::ofstream(folder.root() / name) << "a file";
    struct Row {
        const char* label;
        std::vector<std::string> args;
        std::string error;  // a line of standard error
        bool window = false;  // reached only once the game window is open
    };
    const Row rows[] = {
        {"game folder", {"--game", root + "/game/" + name},
         "ORVANE ERROR: The Varanthe: Vessamund game files were not found in " + root + "/game/" + shown + "."},
        {"--replay", {"--replay", root + "/r" + name}, "ORVANE ERROR: cannot open " + root + "/r" + shown + ": No such file or directory"},
        {"--record", {"--record", root + "/" + name + "/a.orv-input"},
         "ORVANE ERROR: cannot create " + root + "/" + shown + ": Not a directory"},
        {"--load", {"--load", root + "/s" + name + ".json"}, "ORVANE ERROR: Cannot load " + root + "/s" + shown + ".json: ", true},
    };
    for (const Row& row : rows) {
        if (row.window && !display_reachable()) continue;
        std::vector<std::string> args{"--root", root};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Outcome r = run_program(args, row.window ? std::vector<std::string>{} : std::vector<std::string>{"DISPLAY="},
                                      "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        EXPECT_EQ(r.status, 2) << row.label;
        EXPECT_NE(("\n" + r.err).find("\n" + row.error), std::string::npos) << row.label << ": " << r.err;
        EXPECT_EQ(r.err.find_first_of("\x1B\x07"), std::string::npos) << row.label;
    }

    // The CD listing's clip names come from a file: escaped, and a long one cut.
    const std::string listing = R"({"files": [{"path": "n\u001b]0;owned\u0007\u001b[2J\nx.avi", "size": 1}]})";
    const std::string long_listing = R"({"files": [{"path": ")" + std::string(200'000, 'k') + R"(.avi", "size": 1}]})";
    const struct {
        std::string manifest, error;
    } listed[] = {
        {listing, "CD videos not used: " + root + "/FMVs/" + shown + ".avi: No such file or directory\n"},
        {long_listing, "CD videos not used: " + root + "/FMVs/" + std::string(64, 'k') + "...: File name too long\n"},
    };
    for (const auto& l : listed) {
        fs::create_directories(folder.root() / "FMVs");
        std::ofstream(folder.root() / "FMVs/manifest.json") << l.manifest;
        const Outcome r = run_program({"--root", root}, {"DISPLAY="}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.starts_with(l.error)) << r.err.substr(0, 400);
        EXPECT_LT(r.err.size(), 1000u);
    }
}

// Each capture mode once on the CD installation, its pictures left in the build's
// `captures` folder.
TEST(Program, CapturesOfTheSyntheticInstallation) {
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Cd);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", true});
    const fs::path captures = ORV_CAPTURE_DIR;
    // Only the game's own pictures of an earlier run go (its PPMs and display-*.png): the
    // launcher's window tests leave theirs in the same folder, and may be writing them
    // while this runs.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(captures, ec)) {
        const fs::path& p = entry.path();
        if (p.extension() == ".ppm" || (p.extension() == ".png" && p.filename().string().starts_with("display-")))
            fs::remove(p, ec);
    }
    const std::string videos = videos_line(folder, kInstallations[0]);
    const auto capture = [&](const char* option) {
        return run_program({"--root", folder.root().string(), option, captures.string()}, {"DISPLAY="}, "/dev/null", -1,
                           ORVANE_FIXTURE_BINARY);
    };
    const auto picture = [&](const std::string& name) {
        const auto read = orv_core::files::read_regular(captures / name, 1 << 20);
        EXPECT_EQ(read.size, 921'615u) << name;
        EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.begin() + 15), "P6\n640 480\n255\n") << name;
        const auto image = orv_test::ppm::read(read.bytes);
        EXPECT_TRUE(image.has_value()) << name;
        return image.value_or(orv_test::ppm::Image{640, 480, std::vector<std::uint32_t>(640 * 480)});
    };
    // The low palette as the game reads it from the cache.
    const auto archive = install::installation_cache(exe::Release::Cd);
    ASSERT_TRUE(archive.ok());
    const auto cache = orv_content::read(*archive);
    ASSERT_TRUE(cache.ok());
    const auto palette = indexed::palette_rgb6(*cache->asset("base:palette/low"));
    ASSERT_TRUE(palette.ok());
    const auto colours = [&](const orv_test::ppm::Image& image, std::uint32_t y, std::uint32_t x0,
                             std::vector<std::uint8_t> want) {
        for (std::uint32_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(image.at(x0 + i, y), (*palette)[want[i]]) << "at " << x0 + i << "," << y;
    };

    // The seven preference pages, then the flight screen in light blue and in black.
    Outcome r = capture("--capture-prefs");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, videos);
    for (const char* name : {"prefs-main.ppm", "prefs-graphic.ppm", "prefs-sound.ppm", "prefs-others.ppm",
                             "prefs-maps.ppm", "prefs-port.ppm", "prefs-display.ppm"})
        picture(name);
    // "Commander Tarquell" at (32, 8) in colour 17: the synthetic font's 'C' has ".##." in
    // its second row (frame row 9), and the 'o' after it (from x 37) a blank one.
    const auto main = picture("prefs-main.ppm");
    for (std::uint32_t y : {22u, 23u}) colours(main, y, 64, {3, 3, 17, 17, 17, 17, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3});
    // The console rows are the same in both space pictures; the view shows the space colour.
    const auto light = picture("space-light-blue.ppm"), black = picture("space-black.ppm");
    EXPECT_TRUE(std::equal(light.pixels.begin() + 380 * 640, light.pixels.end(), black.pixels.begin() + 380 * 640));
    bool space = false;
    for (std::size_t i = 0; i < 380 * 640 && !space; ++i) space = light.pixels[i] == 0x0C0C4C && black.pixels[i] == 0;
    EXPECT_TRUE(space);
    // The world in front of the ship, in the 320x200 frame: the planet up on the left
    // (centre (86.9, 40.0), radius 36.6), lit on its left in colour 4 and dark on its right
    // in colour 22; the station's model at the view's centre, its -z face filling
    // (156..163, 75..82) in its own grey 0xA4A4A4 (the runtime palette's colour of the
    // face's 12-bit colour and shade), the slot's 2x2 pixels (159..160, 78..79) in its dark
    // 0x242424.
    const auto expect_world = [&](const auto& at, std::uint32_t space_colour) {
        EXPECT_EQ(at(140, 97), (*palette)[4]);    // (70, 40)
        EXPECT_EQ(at(240, 97), (*palette)[22]);   // (120, 40)
        EXPECT_EQ(at(250, 97), space_colour);     // (125, 40), past the rim
        EXPECT_EQ(at(312, 180), 0xA4A4A4u);       // (156, 75)
        EXPECT_EQ(at(327, 199), 0xA4A4A4u);       // (163, 82)
        EXPECT_EQ(at(311, 180), space_colour);    // (155, 75)
        EXPECT_EQ(at(318, 188), 0x242424u);       // (159, 78)
        EXPECT_EQ(at(321, 191), 0x242424u);       // (160, 79)
        EXPECT_EQ(at(322, 191), 0xA4A4A4u);       // (161, 79)
    };
    expect_world([&](std::uint32_t x, std::uint32_t y) { return light.at(x, y); }, 0x0C0C4Cu);
    expect_world([&](std::uint32_t x, std::uint32_t y) { return black.at(x, y); }, 0u);

    // The intro frames, without a model front.
    r = capture("--capture-intro");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, videos);
    for (std::uint32_t t : {65'536u, 184'320u, 253'952u, 335'872u, 1'024u, 497'100u, 497'101u, 534'382u, 1'031'482u,
                            1'578'292u, 7'841'752u, 8'289'141u})
        picture(orv_core::format("intro-{:08x}.ppm", t));
    const auto credit = picture("intro-0008276e.ppm"), version = picture("intro-version.ppm");
    // Both lines start with a 'C': ".##." on its second row, "#..#" on the next.
    for (std::uint32_t y : {39u, 40u}) {
        colours(credit, y, 180, {0, 0, 15, 15, 15, 15, 0, 0, 0, 0, 0, 0});
        colours(version, y + 108, 20, {0, 0, 16, 16, 16, 16, 0, 0, 0, 0, 0, 0});
    }
    for (std::uint32_t y : {41u, 42u, 43u}) {
        colours(credit, y, 180, {15, 15, 0, 0, 0, 0, 15, 15, 0, 0, 0, 0});
        colours(version, y + 108, 20, {16, 16, 0, 0, 0, 0, 16, 16, 0, 0, 0, 0});
    }
    // The 7x1 logo, all frame (colour 59), at no offset: source row 158, x 157..163.
    colours(picture("intro-000795cd.ppm"), 380, 312, {0, 0, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 0, 0});
    colours(picture("intro-000795cc.ppm"), 380, 312, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    // The display capture: one flight frame through six renderings, then the Display page.
    r = capture("--capture-display");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, videos);
    struct Png { const char* file; std::uint32_t width, height; };
    constexpr Png kPngs[] = {
        {"display-default-4x.png", 1280, 960}, {"display-2x.png", 640, 480},
        {"display-3x.png", 960, 720},          {"display-fullscreen-1080p.png", 1920, 1080},
        {"display-square-3x.png", 960, 600},   {"display-linear-fit.png", 1000, 600},
        {"display-options-2x.png", 640, 480},
    };
    std::map<std::string, orv_test::png::Decoded> pngs;
    for (const Png& p : kPngs) {
        const auto png = orv_test::png::read(orv_core::files::read_regular(captures / p.file, 64 << 20).bytes);
        ASSERT_TRUE(png.has_value()) << p.file;
        EXPECT_EQ(png->width, p.width) << p.file;
        EXPECT_EQ(png->height, p.height) << p.file;
        EXPECT_EQ(png->bit_depth, 8) << p.file;
        EXPECT_EQ(png->colour_type, 2) << p.file;  // RGB
        pngs[p.file] = *png;
    }
    const auto rgb = [&](const char* file, std::size_t x, std::size_t y) {
        const orv_test::png::Decoded& d = pngs[file];
        const std::size_t at = 3 * (y * d.width + x);
        return std::uint32_t{d.pixels[at]} << 16 | std::uint32_t{d.pixels[at + 1]} << 8 | d.pixels[at + 2];
    };
    // The same world over the default light blue space in the 640x480 rendering, whose rows
    // fall as the PPM pictures' do.
    expect_world([&](std::uint32_t x, std::uint32_t y) { return rgb("display-2x.png", x, y); }, 0x0C0C4Cu);
    EXPECT_EQ(rgb("display-fullscreen-1080p.png", 319, 60), 0u);
    EXPECT_EQ(rgb("display-fullscreen-1080p.png", 320, 60), rgb("display-default-4x.png", 0, 0));
    EXPECT_EQ(rgb("display-linear-fit.png", 99, 0), 0u);
    EXPECT_EQ(rgb("display-linear-fit.png", 100, 0), rgb("display-default-4x.png", 0, 0));

    // The first capture given runs alone.
    TempFolder other;
    r = run_program({"--root", folder.root().string(), "--capture-save", (other / "save").string(), "--capture-prefs",
                     (other / "prefs").string()},
                    {"DISPLAY="}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, videos);
    EXPECT_TRUE(fs::exists(other / "prefs/prefs-main.ppm"));
    EXPECT_FALSE(fs::exists(other / "save"));

    // The save capture: the new game of the default start saved, read back and resumed
    // equal, pictured before and after and reported.
    const fs::path save = other / "save";
    r = run_program({"--root", folder.root().string(), "--capture-save", save.string()}, {"DISPLAY="}, "/dev/null", -1,
                    ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, videos);
    const fs::path file = save / "roundtrip.json";
    ASSERT_TRUE(fs::is_regular_file(file));
    const std::string report = read_file(save / "save-roundtrip.txt");
    EXPECT_EQ(report, orv_core::format("native save format: orvane-save version 2\nfile: {}\nbytes: {}\n"
                                       "commander: Tarquell\nsystem: Gateway (0x1aa51717)\n"
                                       "flight state: round-trip equal\nnavigator state: round-trip equal\n"
                                       "original-flight flag: false\ntime acceleration: 0\n"
                                       "legal: wanted=false alert=false offences=0 fines=[0, 0, 0, 0, 0, 0]\n"
                                       "ranks: [0, 0]\nmissions: []\n",
                                       orv_core::files::path_text(file), fs::file_size(file)));
    EXPECT_EQ(read_file(save / "save-before.ppm"), read_file(save / "save-after.ppm")) << "the same screen";
    const std::string before = read_file(save / "save-before.ppm");
    EXPECT_EQ(before.size(), 921'615u);
    EXPECT_TRUE(before.starts_with("P6\n640 480\n255\n"));
}

// The game-over capture of a type-3 start: the tombstone receding into the dark, every 20th
// of 700 frames, none of them black.
TEST(Program, TheGameOverCaptureOfTheSyntheticInstallation) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Cd);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const fs::path over = fs::path(ORV_CAPTURE_DIR) / "gameover";
    std::error_code ec;
    fs::remove_all(over, ec);
    const Outcome r = run_program({"--root", folder.root().string(), "--capture-gameover", over.string(), "--start", "3"},
                                  {}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0) << r.err;

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(over, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> want;
    for (std::uint32_t frame = 0; frame < 700; frame += 20) want.push_back(orv_core::format("gameover-{:04}.ppm", frame));
    EXPECT_EQ(names, want);  // 35 pictures, no gameover-0700.ppm

    std::map<std::string, std::string> pictures;
    for (const std::string& name : want) {
        const std::string bytes = read_file(over / name);
        EXPECT_EQ(bytes.size(), 921'615u) << name;
        EXPECT_TRUE(bytes.starts_with("P6\n640 480\n255\n")) << name;
        EXPECT_TRUE(std::any_of(bytes.begin() + 15, bytes.end(), [](char c) { return c != 0; })) << name << " is black";
        pictures[name] = bytes;
    }
    // The first picture, far off (counter 249,006), is not the one drawn at the nearest
    // distance (counter 30,326, drawn at 35,000).
    EXPECT_NE(pictures["gameover-0000.ppm"], pictures["gameover-0220.ppm"]);
}

// The share of the pixels of rows [top, bottom) of a 640 x 480 picture (P6) that differ from
// `colour` (0xRRGGBB).
double share_unlike(const std::string& picture, std::size_t top, std::size_t bottom, std::uint32_t colour) {
    constexpr std::size_t kHeader = 15, kWidth = 640;
    std::size_t unlike = 0;
    for (std::size_t y = top; y < bottom; ++y)
        for (std::size_t x = 0; x < kWidth; ++x) {
            const std::size_t at = kHeader + 3 * (y * kWidth + x);
            const auto c = static_cast<std::uint32_t>(static_cast<unsigned char>(picture[at])) << 16 |
                           static_cast<std::uint32_t>(static_cast<unsigned char>(picture[at + 1])) << 8 |
                           static_cast<unsigned char>(picture[at + 2]);
            unlike += c != colour ? 1 : 0;
        }
    return static_cast<double>(unlike) / static_cast<double>((bottom - top) * kWidth);
}

// The traffic capture writes frames 0, 10, 11, 20, 21, 40 and 79 and ends after frame 80.
// In every picture the world stands under the sky: the lower half of the 3D view (its 380
// rows of the 480) is the ground and what stands on it, not the colour of the sky at its top.
TEST(ProgramCaptures, TrafficCaptureShotsAndItsEnd) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const fs::path traffic = folder.root() / "traffic";
    const Outcome r = run_program({"--root", folder.root().string(), "--capture-traffic", traffic.string()}, {},
                                  "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pictures_in(traffic),
              (std::vector<std::string>{"traffic-00.ppm", "traffic-10.ppm", "traffic-11.ppm", "traffic-20.ppm",
                                        "traffic-21.ppm", "traffic-40.ppm", "traffic-79.ppm"}));

    for (const std::string& name : pictures_in(traffic)) {
        const std::string picture = read_file(traffic / name);
        ASSERT_EQ(picture.size(), 921'615u) << name;
        const auto sky = static_cast<std::uint32_t>(static_cast<unsigned char>(picture[15])) << 16 |
                         static_cast<std::uint32_t>(static_cast<unsigned char>(picture[16])) << 8 |
                         static_cast<unsigned char>(picture[17]);
        EXPECT_GT(share_unlike(picture, 190, 380, sky), 0.9) << name << ": no ground in the lower half";
    }
}

// The planet capture of the default start: the ship put three radii out from the planet
// nearest the station, the autopilot engaged on it; a body named by
// ORV_CAPTURE_PLANET_BODY (letter case ignored) instead; a name no planet or moon has
// places nothing, and the run ends after its first frame, the autopilot not engaged.
TEST(ProgramCaptures, PlanetCaptureSetUp) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const std::string root = folder.root().string();
    const fs::path recording = folder.root() / "three.rec";
    orv_test::session::RecordingBuilder().idle(3).write(recording);
    const auto status = [](const std::string& err) {
        const std::size_t at = err.find("log=\"");
        return at == std::string::npos ? std::string() : err.substr(at + 5, err.find('"', at + 5) - at - 5);
    };

    const fs::path nearest = folder.root() / "nearest";
    Outcome r = run_program({"--root", root, "--capture-planet", nearest.string(), "--replay", recording.string(),
                             "--replay-exit"},
                            {"ORV_TRACE=1", "ORV_TRACE_REPLAY_STATE=1", "ORV_CAPTURE_PLANET_BODY="}, "/dev/null", -1,
                            ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string placed = status(r.err);
    ASSERT_TRUE(placed.starts_with("Capture: autopilot to ")) << r.err;
    ASSERT_TRUE(placed.ends_with(" from three radii.")) << placed;
    const std::string planet = placed.substr(22, placed.size() - 22 - 18);
    const std::vector<std::string> states = replay_states(r.err);
    ASSERT_EQ(states.size(), 3u) << r.err;
    for (const std::string& state : states) {
        EXPECT_NE(state.find("\"dock\":null"), std::string::npos) << state;  // in flight, not docked
        EXPECT_EQ(state.find("\"source_mode\":null"), std::string::npos) << state;  // the DOS flight built
    }
    EXPECT_EQ(pictures_in(nearest), std::vector<std::string>{"planet-0000.ppm"});

    // The same body asked for by name, in other letters' case.
    std::string shouted = planet;
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    r = run_program({"--root", root, "--capture-planet", (folder.root() / "named").string(), "--replay",
                     recording.string(), "--replay-exit"},
                    {"ORV_TRACE=1", "ORV_CAPTURE_PLANET_BODY=" + shouted}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(status(r.err), placed);

    // No such body: still docked, no autopilot, one frame.
    const fs::path none = folder.root() / "none";
    r = run_program({"--root", root, "--capture-planet", none.string()},
                    {"ORV_TRACE=1", "ORV_CAPTURE_PLANET_BODY=Nowhere Reach"}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Capture: autopilot"), std::string::npos) << r.err;
    EXPECT_EQ(pictures_in(none), std::vector<std::string>{"planet-0000.ppm"});
}

// A new commander of the type-3 start, docked at the start station, launches (L), flies
// ten seconds at a raised set speed out of the station's slot, locks the nearest body (the
// station), hands the ship to the autopilot and runs time at 100x until the autopilot has
// docked it again. The world moves every frame: the clock, the launch sequence, the
// flight, the docking. The same recording played again gives the same states line for line.
TEST(ProgramScenario, ANewCommanderLaunchesFliesAndDocksAgainByTheAutopilot) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    // Enter held for two seconds raises the set speed enough to leave the station's slot;
    // ten seconds of flight, then the station locked, the autopilot engaged and time at 100x.
    const fs::path recording = folder.root() / "launch.rec";
    orv_test::app::program_recording("launch_and_dock").input.write(recording);
    const auto play = [&] {
        return run_program({"--root", folder.root().string(), "--replay", recording.string(), "--replay-exit"},
                           {"ORV_TRACE_REPLAY_STATE=1"}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    };
    const Outcome r = play();
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    const std::vector<std::string> states = replay_states(r.err);
    ASSERT_GT(states.size(), 2'900u) << r.err.substr(0, 2000);

    // Docked at the start, in flight (the DOS flight state present, no station holding the
    // ship) once the lift has let it go.
    EXPECT_NE(state_field(states.front(), "dock"), "null");
    EXPECT_EQ(state_field(states.front(), "source_mode"), "null");
    std::size_t launched = 0;
    while (launched < states.size() && state_field(states[launched], "source_mode") == "null") ++launched;
    ASSERT_LT(launched, 900u) << "the lift never let the ship go";
    EXPECT_EQ(state_field(states[launched], "dock"), "null") << states[launched];
    EXPECT_EQ(state_field(states[launched], "system"), state_field(states.front(), "system"));

    // The clock runs on every frame.
    for (std::size_t k = 1; k < states.size(); ++k) {
        const double before = std::stod(state_field(states[k - 1], "time"));
        const double now = std::stod(state_field(states[k], "time"));
        ASSERT_GT(now, before) << k;
    }
    // Ten seconds of flight at the raised set speed move the ship.
    const std::size_t flown = launched + 510;
    ASSERT_LT(flown, states.size());
    EXPECT_NE(state_field(states[flown], "set_speed"), "0");
    const auto position = [](const std::string& line) {
        const std::size_t at = line.find("\"position\":[");
        return at == std::string::npos ? std::string() : line.substr(at, line.find(']', at) - at);
    };
    EXPECT_NE(position(states[flown]), position(states[launched]));
    // The autopilot takes the ship (the DOS flight state's guided mode), flies it back into
    // the station's slot and docks it at the station it left, unharmed, and it stays docked.
    std::size_t guided = launched;
    while (guided < states.size() && state_field(states[guided], "source_mode") != "2") ++guided;
    ASSERT_LT(guided, states.size()) << "the autopilot never took the ship";
    std::size_t docked = guided;
    while (docked < states.size() && state_field(states[docked], "dock") == "null") ++docked;
    ASSERT_LT(docked, states.size()) << "the autopilot never docked: " << states.back();
    for (std::size_t k = docked; k < states.size(); ++k) {
        ASSERT_EQ(state_field(states[k], "dock"), state_field(states.front(), "dock")) << k;
        ASSERT_EQ(state_field(states[k], "source_mode"), "null") << k;
    }
    EXPECT_EQ(state_field(states.back(), "hull"), state_field(states.front(), "hull"));
    EXPECT_EQ(state_field(states.back(), "system"), state_field(states.front(), "system"));

    const Outcome again = play();
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(replay_states(again.err), states);
}

// A capture whose pictures cannot be written names each one and ends with an error.
TEST(Program, ACaptureThatCannotWriteItsPicturesFails) {
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Cd);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", true});
    TempFolder out;
    std::string lines;
    for (const char* name : {"prefs-main.ppm", "prefs-graphic.ppm", "prefs-sound.ppm", "prefs-others.ppm",
                             "prefs-maps.ppm", "prefs-port.ppm", "prefs-display.ppm", "space-light-blue.ppm",
                             "space-black.ppm"}) {
        fs::create_directory(out / name);
        lines += "Capture picture not written: " + (out / name).string() + ": Is a directory\n";
    }
    const Outcome r = run_program({"--root", folder.root().string(), "--capture-prefs", out.path().string()},
                                  {"DISPLAY="}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, videos_line(folder, kInstallations[0]) + lines +
                         "ORVANE ERROR: 9 of the 9 capture pictures could not be written (each is named above).\n");
    EXPECT_EQ(r.out, "");
}

TEST(Program, AFatalErrorOnATerminalWaitsForEnter) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    // The line is typed before the program starts; it waits for it and then ends.
    ASSERT_EQ(::write(master, "\n", 1), 1);
    Outcome r = run_program({"--bogus"}, {}, nullptr, terminal);
    ::close(terminal);
    ::close(master);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "ORVANE ERROR: Unknown argument --bogus. " + std::string(cli::usage_text()) +
                         "\nPress Enter to close.\n");
}

}  // namespace
}  // namespace orvane
