// The game's test variant on the synthetic installation, docked from a type-3 start: the
// Bulletin Board lists the board's posts and, after them, the advert that the mission
// scripts post whenever the board opens.
#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/install/installation_cache.hpp"
#include "support/session/recording.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace exe = orv_test::exe;
namespace install = orv_test::install;

bool display_reachable() {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    return true;
}

struct FixtureRun {
    int status = -1;
    std::string err;
};

// The test variant with `args` and this process's environment plus `extra`, standard
// input from /dev/null; its exit status and standard error.
FixtureRun run_fixture(std::vector<std::string> args, const std::vector<std::string>& extra) {
    testing_support::TempFolder tmp;
    const fs::path err_path = tmp / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), ORVANE_FIXTURE_BINARY);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("ORV_")) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> out;
        for (auto& s : strings) out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    auto argv = pointers(args), envp = pointers(env);
    FixtureRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, ORVANE_FIXTURE_BINARY, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.err = testing_support::read_file(err_path);
    return run;
}

// The posts on the board of the station that a type-3 game starts docked at.
std::size_t start_posts(exe::Release release) {
    const auto& archive = install::installation_cache(release);
    EXPECT_TRUE(archive.ok());
    if (!archive.ok()) return 0;
    auto cache = orv_content::read(*archive);
    EXPECT_TRUE(cache.ok());
    if (!cache.ok()) return 0;
    const orv_content::CacheLookup lookup(*cache);
    auto nav = navigation::Navigator::for_new_game(lookup, 3);
    EXPECT_TRUE(nav.ok()) << (nav.ok() ? "" : nav.error().text);
    if (!nav.ok() || !nav->docked) return 0;
    const auto offers = nav->station_offers(lookup, *nav->docked);
    EXPECT_TRUE(offers.ok()) << (offers.ok() ? "" : offers.error().text);
    return offers.ok() ? (*offers)->posts.size() : 0;
}

TEST(BoardRun, TheBulletinBoardListsTheScriptsAdvertAfterThePosts) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    constexpr double kStep = 0.02;
    using input::WindowKey;
    // Key3 at the intro starts type 3, docked on the Services screen, whose third row is
    // the Bulletin Board; Down past the end of the list stops on its last row.
    const fs::path recording = folder.root() / "board.rec";
    orv_test::session::RecordingBuilder builder;
    builder.keys({WindowKey::Key3}, kStep).idle(5, kStep).keys({WindowKey::Key3}, kStep).idle(5, kStep);
    for (int k = 0; k < 12; ++k) builder.keys({WindowKey::Down}, kStep).idle(1, kStep);
    builder.write(recording);

    const FixtureRun r = run_fixture({"--root", folder.root().string(), "--replay", recording.string(), "--replay-exit"},
                              {"ORV_TRACE=1"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);

    std::vector<std::string> board;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("trace dock screen=")) {
            if (!board.empty() || line.starts_with("trace dock screen=Bulletin ")) board.push_back(line);
        }
    ASSERT_GE(board.size(), 2u) << r.err.substr(0, 2000);

    // The frame that opens the board counts the posts alone; the scripts are shown the
    // board in the next frame, and from then on it also holds their advert.
    const std::size_t posts = start_posts(exe::Release::Floppy);
    const std::size_t rows = posts + 1;
    EXPECT_EQ(board[0], orv_core::format("trace dock screen=Bulletin scroll=0 selected=0 rows={}", posts));
    EXPECT_EQ(board[1], orv_core::format("trace dock screen=Bulletin scroll=0 selected=0 rows={}", rows));
    // The selection stops on the advert's row, the last.
    const std::size_t visible = 4;
    EXPECT_EQ(board.back(), orv_core::format("trace dock screen=Bulletin scroll={} selected={} rows={}",
                                             rows > visible ? rows - visible : 0, rows - 1, rows));
}

}  // namespace
}  // namespace orvane
