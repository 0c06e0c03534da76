// Starting the game program and watching it end, with a fake `orvane` (a shell script)
// that records its arguments, working folder and standard input, writes to both outputs
// and ends as each case asks.
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_convert/embedded/layouts.hpp"
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/config/stamp.hpp"
#include "orv_launcher/desktop/desktop.hpp"
#include "orv_launcher/game/command.hpp"
#include "orv_launcher/game/ending.hpp"
#include "orv_launcher/pages/play.hpp"
#include "orvane/temp_folder.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/installation.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using checks::Tone;
using orvane::testing_support::read_file;
using orvane::testing_support::TempFolder;

// Records what it was started with into its working folder, then runs `ending`.
constexpr std::string_view kRecorder = R"(#!/bin/sh
pwd > call-cwd
for a in "$@"; do printf '%s\n' "$a"; done > call-argv
readlink /proc/self/fd/0 > call-stdin
echo to-stdout
echo to-stderr >&2
)";

// The status line as "Tone: text".
std::string shown(const std::optional<Status>& status) {
    if (!status) return "(none)";
    constexpr const char* kTones[] = {"Ok", "Notice", "Error"};
    return std::string(kTones[static_cast<int>(status->tone)]) + ": " + status->text;
}

struct Fixture {
    TempFolder tmp;
    fs::path root = fs::canonical(tmp.path());
    App app;

    Fixture() {
        app.root = root;
        app.saves = root / "saves";
        app.launcher = config::Launcher::defaults(root);
        app.game_program = [this]() -> std::optional<fs::path> { return root / "bin/orvane"; };
    }
    void fake(std::string_view ending) {
        const fs::path program = tmp.write("bin/orvane", std::string(kRecorder) + std::string(ending) + "\n");
        fs::permissions(program, fs::perms::owner_all);
    }
    // Watches until the child has ended (at most 30 s).
    void settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (app.child && std::chrono::steady_clock::now() < until) {
            app.watch_game();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::vector<std::string> argv() const {
        std::vector<std::string> out;
        const std::string text = read_file(root / "call-argv");
        std::size_t at = 0;
        for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
        return out;
    }
};

TEST(GameProcess, AllOptionsInOrderFromTheRootWithTheNullDeviceAndOneLog) {
    Fixture f;
    f.fake("exit 0");
    f.app.launcher.start = 3;
    f.app.launcher.skip_intro = true;
    f.app.launcher.record = true;
    f.app.video_folder = f.root / "game/DATA";
    f.app.avi_count = 2;
    f.app.config.display.scale = 2;
    f.tmp.write("saves/last-run.log", "an earlier run's output, longer than this run's\n");

    const auto before = std::chrono::system_clock::now();
    f.app.launch();
    ASSERT_TRUE(f.app.child);
    EXPECT_EQ(shown(f.app.status), "Ok: The game is running.");
    // The preferences were written before the start.
    EXPECT_EQ(orvane::settings::load_config(f.app.saves)->display.scale, 2u);
    f.settle();
    EXPECT_FALSE(f.app.child);
    EXPECT_EQ(shown(f.app.status), "Ok: The game has closed.");

    const std::vector<std::string> args = f.argv();
    ASSERT_EQ(args.size(), 11u);
    const std::vector<std::string> head(args.begin(), args.end() - 1);
    EXPECT_EQ(head, (std::vector<std::string>{"--root", f.root.string(), "--game", (f.root / "game").string(), "--start", "3",
                                              "--videos", (f.root / "game/DATA").string(), "--skip-intro", "--record"}));
    const fs::path recording = args.back();
    EXPECT_EQ(recording.parent_path(), f.root / "recordings");
    EXPECT_TRUE(fs::is_directory(f.root / "recordings"));
    const auto seconds = [](auto t) {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
    };
    const std::string name = recording.filename().string();
    ASSERT_EQ(name.size(), std::string("YYYYMMDD-HHMMSS.orv-input").size());
    EXPECT_GE(name, config::stamp(seconds(before)) + ".orv-input");
    EXPECT_LE(name, config::stamp(seconds(std::chrono::system_clock::now())) + ".orv-input");

    EXPECT_EQ(read_file(f.root / "call-cwd"), f.root.string() + "\n");
    EXPECT_EQ(read_file(f.root / "call-stdin"), "/dev/null\n");
    // Truncated at the start; both outputs through one offset, in the order written.
    EXPECT_EQ(read_file(f.root / "saves/last-run.log"), "to-stdout\nto-stderr\n");
}

TEST(GameProcess, WithoutVideosOrOptionsTheShortCommand) {
    Fixture f;
    f.fake("exit 0");
    f.app.video_folder = f.root / "game/DATA";  // a folder without AVI files
    f.app.avi_count = 0;
    f.app.launch();
    f.settle();
    EXPECT_EQ(f.argv(), (std::vector<std::string>{"--root", f.root.string(), "--game", (f.root / "game").string(),
                                                   "--start", "0"}));
    EXPECT_FALSE(fs::exists(f.root / "recordings"));
}

TEST(GameProcess, NoGameProgramBesideTheLauncher) {
    Fixture f;
    f.app.game_program = [] { return std::optional<fs::path>(); };
    f.app.launch();
    EXPECT_EQ(shown(f.app.status), "Error: orvane was not found beside the launcher.");
    EXPECT_FALSE(f.app.child);
    EXPECT_TRUE(fs::exists(f.root / "saves/config.cfg"));
}

TEST(GameProcess, AProgramThatCannotStartLeavesAnEmptiedLog) {
    Fixture f;
    f.tmp.write("bin/orvane", "not a program");  // no execute permission, not even for root
    f.tmp.write("saves/last-run.log", "ORVANE ERROR: an earlier run\n");
    f.app.launch();
    EXPECT_FALSE(f.app.child);
    EXPECT_EQ(shown(f.app.status), "Error: Could not start the game: Permission denied");
    EXPECT_EQ(read_file(f.root / "saves/last-run.log"), "");
}

struct EndingCase {
    const char* script;
    Tone tone;
    const char* status;
};

TEST(GameProcess, TheWatchReportsHowTheGameEnded) {
    const EndingCase cases[] = {
        {"printf 'ORVANE ERROR: x\\nPress Enter to close.\\n\\n\\n' >&2; exit 2", Tone::Error,
         "The game stopped: ORVANE ERROR: x"},
        {"printf '  ORVANE ERROR: y  \\r\\n   \\r\\n' >&2; exit 1", Tone::Error, "The game stopped: ORVANE ERROR: y"},
        {"exec 1>&- 2>&-; exit 2", Tone::Error, "The game stopped: to-stderr"},
        {"printf '\\377\\n' >&2; exit 4", Tone::Error, "The game stopped with exit status: 4."},
        {"printf 'Press Enter to close.\\n' >&2; : > saves/last-run.log; exit 2", Tone::Error,
         "The game stopped with exit status: 2."},
        {": > saves/last-run.log; ulimit -c 0; kill -SEGV $$", Tone::Error,
         "The game stopped with signal: 11 (SIGSEGV)."},
        {"printf 'ORVANE ERROR: ignored\\n' >&2; exit 0", Tone::Ok, "The game has closed."},
    };
    for (const EndingCase& c : cases) {
        Fixture f;
        f.fake(c.script);
        f.app.launch();
        ASSERT_TRUE(f.app.child) << c.script;
        f.settle();
        EXPECT_FALSE(f.app.child) << c.script;
        EXPECT_EQ(f.app.status, (Status{c.tone, c.status})) << c.script << " gave " << shown(f.app.status);
    }
}

TEST(GameProcess, TheEndedGamesPreferencesReplaceTheRecordWhenReadable) {
    Fixture f;
    // The game saves its own options while it runs.
    f.fake("sed 's/^scale=.*/scale=2/' saves/config.cfg > saves/next && mv saves/next saves/config.cfg");
    f.app.launch();
    f.settle();
    EXPECT_EQ(f.app.config.display.scale, 2u);

    f.fake("echo 'not a preferences line' > saves/config.cfg");
    f.app.config.display.scale = 3;
    f.app.launch();
    f.settle();
    EXPECT_EQ(f.app.config.display.scale, 3u);  // unreadable: the record stays
}

// The log could not be opened for this run: what it holds is an earlier run's and is not
// shown as this run's error.
TEST(GameProcess, ALogThatCouldNotBeOpenedIsNotRead) {
    Fixture f;
    const fs::path log = f.tmp.write("saves/last-run.log", "ORVANE ERROR: an earlier run\n");
    EXPECT_EQ(game::ending(2 << 8, true, log).text, "The game stopped: ORVANE ERROR: an earlier run");
    EXPECT_EQ(game::ending(2 << 8, false, log).text, "The game stopped with exit status: 2.");

    // A folder in the log's place: the game's output goes to the launcher's own.
    fs::remove(log);
    fs::create_directories(log);
    f.fake("exit 2");
    f.app.launch();
    ASSERT_TRUE(f.app.child);
    EXPECT_FALSE(f.app.child->logged);
    f.settle();
    EXPECT_EQ(shown(f.app.status), "Error: The game stopped with exit status: 2.");
}

// What a launch meets in the data root that another program may have put there. LAUNCH
// never waits on what stands at last-run.log: a FIFO, with or without a reader, is no log,
// and the game starts without one, as the status line says. A game folder whose name is
// not UTF-8, chosen with Browse, is kept as its bytes: found by the check, kept in
// launcher.cfg and handed to the game. Every row chooses its folder through the dialog's
// reply and runs the real check on a synthetic installation.
TEST(GameProcess, LaunchNeverWaitsOnItsLogNorRenamesItsFolder) {
    const orv_test::exe::SyntheticExe& exe = orv_test::exe::synthetic_exe(orv_test::exe::Release::Floppy);
    const orv_test::install::Recognition recognition({{orv_convert::embedded::kFloppyProfile, &exe.exe}},
                                                     exe.mission_dat);
    enum class Log : std::uint8_t { None, Fifo, FifoWithReader };
    struct Case {
        const char* what;
        std::string folder;  // the game folder's name in the root, as bytes
        Log log;             // what stands at saves/last-run.log before LAUNCH
    };
    const Case cases[] = {
        {"a folder whose name is not UTF-8", "g\xFF\xFEme \xE9t\xE9", Log::None},
        {"a FIFO no one reads", "game", Log::Fifo},
        {"a FIFO that is read", "game", Log::FifoWithReader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.fake("exit 0");
        const fs::path game = f.root / c.folder;
        ASSERT_TRUE(orv_test::install::write_game(game, exe.exe, exe.mission_dat).ok());
        const fs::path log = f.app.saves / "last-run.log";
        fs::create_directories(f.app.saves);
        if (c.log != Log::None) {
            ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
        }
        const int reader = c.log == Log::FifoWithReader ? ::open(log.c_str(), O_RDONLY | O_NONBLOCK) : -1;

        // Browse...: the dialog answers the folder's bytes, which the check then looks at,
        // with the synthetic release's tables and a music pack taken as made.
        f.app.steps = checks::Steps::with_tables(recognition.tables());
        f.app.steps.music = [](const auto&, const fs::path&, const auto&) -> orv_core::Result<bool> { return true; };
        f.tmp.write("dialog/zenity", "#!/bin/sh\nprintf '%s\\n' '" + game.native() + "'\n");
        fs::permissions(f.tmp / "dialog/zenity", fs::perms::owner_all);
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (f.tmp / "dialog").c_str(), 1);
        f.app.pick = pick_folder;
        f.app.ask_folder(App::FolderFor::Game, "Choose the folder with VESSAMND.EXE", f.app.launcher.game);
        f.app.poll_dialog(true);
        ::setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(f.app.launcher.game.native(), game.native());
        const config::Launcher kept = config::Launcher::parse(read_file(f.app.saves / "launcher.cfg"), {});
        EXPECT_EQ(kept.game.native(), game.native());

        for (int i = 0; i < 6000 && !f.app.jobs.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            f.app.poll();
        }
        ASSERT_TRUE(f.app.report);
        EXPECT_EQ(game_row_status(false, f.app.report, f.app.launcher.game).text, "Verified");

        // LAUNCH on a thread of its own, so that an open that waits fails the row instead of
        // holding the test; a reader then lets it go on.
        std::future<void> launched = std::async(std::launch::async, [&] { f.app.launch(); });
        if (launched.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "LAUNCH waits on " << log;
            const int released = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
            launched.wait();
            ::close(released);
        }
        ASSERT_TRUE(f.app.child);
        EXPECT_EQ(f.app.child->logged, c.log == Log::None);
        EXPECT_EQ(shown(f.app.status),
                  c.log == Log::None ? "Ok: The game is running."
                                     : "Notice: The game is running without its log: " +
                                           orv_core::files::path_text(log) + ": not a regular file.");
        f.settle();
        const std::vector<std::string> args = f.argv();
        ASSERT_GE(args.size(), 4u);
        EXPECT_EQ(args[2], "--game");
        EXPECT_EQ(args[3], game.native());
        if (c.log == Log::None) {
            EXPECT_EQ(read_file(log), "to-stdout\nto-stderr\n");
        } else {
            EXPECT_TRUE(fs::is_fifo(log));
        }
        if (reader >= 0) ::close(reader);
    }
}

// However long the log grew, its end is read: the tail alone, from the first line that
// starts inside it (the piece before belongs to a line, perhaps a character, cut off).
TEST(GameProcess, ALongLogIsReadFromItsEnd) {
    const std::string last = "ORVANE ERROR: the Brannock relay failed";
    // A long line of two-byte characters, so that a cut may fall inside one.
    std::string characters;
    for (int i = 0; i < 40000; ++i) characters += "\xC3\xA9";
    // The tail's first byte falls on the second byte of a character when the bytes read
    // back (the tail and the one before it) minus the message lines are odd in number.
    const std::string_view press = "\nPress Enter to close.\n";
    const bool pad = (game::kLogTail + 1 - (1 + last.size() + press.size())) % 2 == 0;
    const std::string closing = orv_core::format("\n{}{}{}", last, pad ? " " : "", press);
    const std::string whole_line = "ORVANE ERROR: " + std::string(game::kLogTail - 15, 'w');

    struct Case {
        const char* label;
        std::uint64_t holes;  // a sparse start of this many bytes
        std::string text;     // written after it
        std::string status;
    };
    const Case cases[] = {
        {"past 64 MiB", 65u << 20, "\n" + last + "\nPress Enter to close.\n\n", "The game stopped: " + last},
        {"cut inside a character", 0, characters + closing, "The game stopped: " + last},
        {"a line that starts the tail", 0, std::string(100000, 'x') + "\n" + whole_line + "\n",
         "The game stopped: " + whole_line},
        {"one line longer than the tail", 0, "ORVANE ERROR: " + std::string(game::kLogTail, 'z') + "\n",
         "The game stopped with exit status: 2."},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        const fs::path log = tmp / "last-run.log";
        { std::ofstream(log, std::ios::binary); }
        fs::resize_file(log, c.holes);
        std::ofstream(log, std::ios::binary | std::ios::app) << c.text;
        EXPECT_EQ(game::ending(2 << 8, true, log).text, c.status) << c.label;
    }
}

TEST(GameProcess, EndingDescriptions) {
    EXPECT_EQ(game::describe(2 << 8), "exit status: 2");
    EXPECT_EQ(game::describe(SIGSEGV), "signal: 11 (SIGSEGV)");
    EXPECT_EQ(game::describe(SIGABRT | 0x80), "signal: 6 (SIGABRT) (core dumped)");
    EXPECT_EQ(game::describe(SIGRTMIN + 1), "signal: " + std::to_string(SIGRTMIN + 1));
}

}  // namespace
}  // namespace orv_launcher
