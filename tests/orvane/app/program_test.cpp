// Runs the built program with arguments, standard input from /dev/null (as the launcher
// starts it) or from a terminal, and checks its exit status and output; and its test
// variant, which recognises the synthetic installation of the test support.
#include "orv_audio/audio/audio.hpp"
#include "orv_audio/render/render_song.hpp"
#include "orv_audio/sink/mixer_sample_sink.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/cli/cli.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "option_errors.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

extern char** environ;

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempFolder;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The environment of this process without ORV_DEV, plus the given entries.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("ORV_DEV=")) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs the program; standard input is `stdin_path` (or the file descriptor `stdin_fd`).
Outcome run_program(std::vector<std::string> args, const std::vector<std::string>& env_extra = {},
                const char* stdin_path = "/dev/null", int stdin_fd = -1, const char* binary = ORVANE_BINARY) {
    TempFolder tmp;
    const fs::path out_path = tmp / "out", err_path = tmp / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, stdin_path, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), binary);
    std::vector<std::string> env = environment(env_extra);
    auto argv = pointers(args), envp = pointers(env);
    pid_t pid = -1;
    Outcome run;
    if (posix_spawn(&pid, binary, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

TEST(Program, VersionAndHelp) {
    Outcome r = run_program({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "orvane 0.9.27\n");
    EXPECT_EQ(r.err, "");

    r = run_program({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, cli::help_text() + "\n");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 20);

    // -h anywhere wins over --version, and nothing else is checked.
    r = run_program({"--version", "--bogus", "-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, cli::help_text() + "\n");
    r = run_program({"--load", "-V"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "orvane 0.9.27\n");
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

    // The executable's name must be written exactly so.
    tmp.write("game/vessamnd.exe", "MZ");
    r = run_program({"--root", tmp.path().string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, not_found);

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

// The game's test variant recognises the synthetic installation, builds its content cache
// and stops at the first start-up step that is not built; the shipped game refuses the
// same folder at the inspection.
TEST(Program, StartUpThroughTheContentCache) {
    namespace install = orv_test::install;
    namespace exe = orv_test::exe;
    struct Case {
        exe::Release release;
        install::Options options;
    };
    // A CD installation with its videos, and a floppy one whose executable is VESSAMND.DAT.
    for (const Case& c : {Case{exe::Release::Cd, {"VESSAMND.EXE", true}}, Case{exe::Release::Floppy, {"VESSAMND.DAT", false}}}) {
        const exe::SyntheticExe& x = exe::synthetic_exe(c.release);
        const install::GameFolder folder(x.exe, x.mission_dat, c.options);
        const std::string game = folder.game().string();
        SCOPED_TRACE(game);
        Outcome r = run_program({"--root", folder.root().string()}, {}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "ORVANE ERROR: The game cannot start yet: the game files in " + game +
                             " were read into the content cache, but locating the CD videos, the next start-up step, is "
                             "not built.\n");
        EXPECT_EQ(r.out, "");

        r = run_program({"--root", folder.root().string()});
        EXPECT_EQ(r.status, 2);
        const std::string head = "ORVANE ERROR: The game files in " + game +
                                 " could not be read: source inspection failed; no cache written:\n";
        EXPECT_TRUE(r.err.starts_with(head)) << r.err;
        const std::string finding = orv_core::format("\n{} [unsupported_executable]: ", c.options.executable_name);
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
