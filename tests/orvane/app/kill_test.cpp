// The game stopped dead while it saves. The test variant replays, on the synthetic
// installation, a recording that saves on every frame (quick saves, and a numbered save on
// every other frame) and is killed with SIGKILL at twenty fixed delays after its first save
// began. A killed process runs none of its own clean-up, so after every kill the saves
// folder shows what the writes alone guarantee: every save file is a whole save, the load
// path of the next start reads the quick save, the numbered saves count up without a gap,
// and what an interrupted write leaves behind is only its own temporary files, which are
// never listed and which the next save of another process removes, whatever its name.
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/input/window_key.hpp"
#include "orvane/saves/folder.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/session/recording.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace exe = orv_test::exe;
namespace install = orv_test::install;
using input::WindowKey;
using testing_support::read_file;
using testing_support::TempFolder;

bool display_reachable() {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    return true;
}

// The test variant started with `args`, its output in `log`; this process's environment
// without ORV_DEV. -1 when it could not be started.
pid_t start_game(std::vector<std::string> args, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    args.insert(args.begin(), ORVANE_FIXTURE_BINARY);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("ORV_DEV=")) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, ORVANE_FIXTURE_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of a process that ends by itself; -1 for a signal.
int wait_for(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads away the events that `watch` holds.
void drain(int watch) {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    while (::read(watch, buffer.data(), buffer.size()) > 0) {
    }
}

// Blocks until the folder that `watch` watches sees its next file made or written, which
// is `pid`'s first save beginning; false when the process ended first or nothing came
// within the limit.
bool wait_for_first_write(int watch, pid_t pid) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < limit) {
        pollfd p{.fd = watch, .events = POLLIN, .revents = 0};
        if (::poll(&p, 1, 50) > 0) return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    }
    return false;
}

// What a name in the saves folder is.
struct Entry {
    enum class Kind { QuickSave, NumberedSave, Temporary, Other } kind = Kind::Other;
    std::string target;       // a temporary file's save
    std::optional<long> pid;  // a temporary file's writer
};

bool digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool numbered_name(std::string_view name) {
    return name.size() == 23 && name.starts_with("commander-") && name.ends_with(".json") &&
           digits(name.substr(10, 8));
}

// ".<target>.<pid>.tmp" or ".<target>.<pid>.<n>.tmp", the writer's temporary names.
Entry classify(std::string_view name) {
    Entry e;
    if (name == saves::kQuickName) {
        e.kind = Entry::Kind::QuickSave;
    } else if (numbered_name(name)) {
        e.kind = Entry::Kind::NumberedSave;
    } else if (name.starts_with('.') && name.ends_with(".tmp")) {
        std::string_view middle = name.substr(1, name.size() - 5);
        // The target ends in ".json"; what follows is the process id and perhaps a try.
        const std::size_t json = middle.find(".json.");
        if (json == std::string_view::npos) return e;
        e.target = std::string(middle.substr(0, json + 5));
        std::string_view rest = middle.substr(json + 6);
        const std::string_view pid = rest.substr(0, rest.find('.'));
        if (!digits(pid)) return e;
        e.kind = Entry::Kind::Temporary;
        e.pid = static_cast<long>(orv_core::decimal::parse_unsigned<std::uint32_t>(pid).value_or(0));
    }
    return e;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A recording that quick-saves on its first frame and then saves on every frame, every
// other one a numbered save, far longer than any run lasts before its kill.
void write_saving_recording(const fs::path& path) {
    orv_test::session::RecordingBuilder recording;
    for (int i = 0; i < 1000; ++i) {
        recording.keys({WindowKey::F5});
        recording.keys({WindowKey::LeftCtrl, WindowKey::F5});
    }
    recording.write(path);
}

// The delays after the first save began: a quarter or half a millisecond apart over the
// first save's own write and flushes, then wider steps over the saves of the next frames.
constexpr std::array<int, 20> kKillDelaysMicroseconds = {
    0,     250,   500,   750,   1'000,  1'500,  2'000,  2'500,  3'000,  4'000,
    5'000, 6'500, 8'000, 10'000, 12'500, 15'000, 20'000, 25'000, 32'000, 40'000,
};
// The kills run in lanes side by side, each on a data root of its own, so that the twenty
// starts take the time of five; lane n takes the delays n, n + 4, n + 8...
constexpr std::size_t kLanes = 4;

struct Lane {
    fs::path root;      // its saves folder holds the first run's saves at the start
    fs::path game;      // the installation, shared
    fs::path saving;    // the recording that saves on every frame
    fs::path resume;    // the recording of the last start, which loads and quick-saves once
    fs::path logs;
    std::size_t index = 0;
    int readable = 0;     // kills after which the load path read the quick save
    int interrupted = 0;  // kills that left their temporary file: they came during a write
};

// The saves folder after the kill of `pid`: every save file reads whole; the numbered ones
// count up from 1 without a gap; the temporary files are the killed writer's only (its own
// first save cleared what the runs killed before it left). The next start's view: the
// listing holds the saves and no temporary file, and the load key's path reads the quick
// save.
void check_after_kill(Lane& lane, const fs::path& saves, pid_t pid, const std::set<long>& killed) {
    std::uint32_t numbered = 0;
    bool left_temporary = false;
    for (const std::string& name : entries(saves)) {
        SCOPED_TRACE(name);
        const Entry e = classify(name);
        switch (e.kind) {
        case Entry::Kind::QuickSave:
        case Entry::Kind::NumberedSave: {
            const auto save = saves::load_game(saves / name);
            EXPECT_TRUE(save) << save.error().text;
            if (e.kind == Entry::Kind::NumberedSave) {
                EXPECT_EQ(name, orv_core::format("commander-{:08}.json", ++numbered));
            }
            break;
        }
        case Entry::Kind::Temporary:
            EXPECT_TRUE(killed.contains(*e.pid)) << "a temporary file of a process that was not killed";
            EXPECT_EQ(*e.pid, pid) << "an earlier run's leftover stayed";
            left_temporary = left_temporary || *e.pid == pid;
            break;
        case Entry::Kind::Other:
            ADD_FAILURE() << "not a save nor a temporary file of one";
            break;
        }
    }
    lane.interrupted += left_temporary ? 1 : 0;

    const auto listed = saves::all_saves(saves);
    ASSERT_TRUE(listed) << listed.error().text;
    ASSERT_FALSE(listed->empty());
    EXPECT_EQ(listed->front(), saves / saves::kQuickName);
    for (const fs::path& path : *listed) EXPECT_NE(classify(path.filename().string()).kind, Entry::Kind::Temporary);
    EXPECT_EQ(listed->size(), numbered + 1);
    const auto loaded = saves::load_quick_or_latest(saves);
    EXPECT_TRUE(loaded) << loaded.error().text;
    if (loaded && loaded->first == saves / saves::kQuickName) ++lane.readable;
}

// Starts the saving recording once per delay of the lane and kills it that long after its
// first quick save began (the start-up writes nothing into the saves folder); then a start
// that loads the quick save plays, and its own quick save clears every leftover of the
// killed runs, the numbered saves' too.
void run_lane(Lane& lane) {
    SCOPED_TRACE(orv_core::format("lane {}", lane.index));
    const fs::path saves = lane.root / "saves";
    const std::string root = lane.root.string(), game = lane.game.string();
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, saves.c_str(), IN_CREATE | IN_MODIFY), 0);
    std::set<long> killed;
    for (std::size_t k = lane.index; k < kKillDelaysMicroseconds.size(); k += kLanes) {
        const int delay = kKillDelaysMicroseconds[k];
        SCOPED_TRACE(orv_core::format("kill after {} us", delay));
        const fs::path log = lane.logs / orv_core::format("kill-{}.log", k);
        drain(watch);
        const pid_t pid =
            start_game({"--root", root, "--game", game, "--skip-intro", "--replay", lane.saving.string()}, log);
        ASSERT_GT(pid, 0);
        if (!wait_for_first_write(watch, pid)) {
            ::kill(pid, SIGKILL);
            wait_for(pid);
            ::close(watch);
            FAIL() << "the game saved nothing before it ended:\n" << read_file(log);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << read_file(log);
        killed.insert(static_cast<long>(pid));
        check_after_kill(lane, saves, pid, killed);
    }
    ::close(watch);

    const fs::path log = lane.logs / orv_core::format("resume-{}.log", lane.index);
    const std::string quick = (saves / saves::kQuickName).string();
    ASSERT_EQ(wait_for(start_game({"--root", root, "--game", game, "--load", quick, "--replay", lane.resume.string(),
                                   "--replay-exit"},
                                  log)),
              0)
        << read_file(log);
    for (const std::string& name : entries(saves))
        EXPECT_NE(classify(name).kind, Entry::Kind::Temporary) << name;
    EXPECT_TRUE(saves::load_quick(saves));
}

TEST(KilledWhileSaving, EveryKillLeavesWholeSavesThatTheNextStartLoads) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    TempFolder work;

    // A first run ends by itself after one quick save and one numbered save: every lane's
    // folder holds a save of the game before its first kill.
    const fs::path seed = work / "seed.rec";
    orv_test::session::RecordingBuilder()
        .keys({WindowKey::F5})
        .keys({WindowKey::LeftCtrl, WindowKey::F5})
        .write(seed);
    const fs::path seed_log = work / "seed.log";
    ASSERT_EQ(wait_for(start_game({"--root", folder.root().string(), "--skip-intro", "--replay", seed.string(),
                                   "--replay-exit"},
                                  seed_log)),
              0)
        << read_file(seed_log);
    const fs::path seeded = folder.root() / "saves";
    ASSERT_EQ(entries(seeded), (std::vector<std::string>{"commander-00000001.json", "quick.json"}))
        << read_file(seed_log);

    const fs::path saving = work / "saving.rec", resume = work / "resume.rec";
    write_saving_recording(saving);
    orv_test::session::RecordingBuilder().idle(2).keys({WindowKey::F5}).idle(2).write(resume);
    std::vector<Lane> lanes(kLanes);
    for (std::size_t n = 0; n < kLanes; ++n) {
        Lane& lane = lanes[n];
        lane = Lane{.root = work / orv_core::format("lane-{}", n),
                    .game = folder.game(),
                    .saving = saving,
                    .resume = resume,
                    .logs = work.path(),
                    .index = n};
        fs::create_directories(lane.root / "saves");
        for (const std::string& name : entries(seeded)) fs::copy_file(seeded / name, lane.root / "saves" / name);
    }
    std::vector<std::thread> running;
    for (Lane& lane : lanes) running.emplace_back(run_lane, std::ref(lane));
    for (std::thread& t : running) t.join();

    int readable = 0, interrupted = 0;
    for (const Lane& lane : lanes) readable += lane.readable, interrupted += lane.interrupted;
    EXPECT_EQ(readable, 20);
    std::printf("[ killed ] %d of 20 kills came during a write (left its temporary file)\n", interrupted);
}

}  // namespace
}  // namespace orvane
