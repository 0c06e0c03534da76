// The game's test variant on the synthetic installation, docked from a type-3 start: the
// Bulletin Board lists the board's posts and, after them, the advert that the mission
// scripts post whenever the board opens.
#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/install/installation_cache.hpp"
#include "support/session/recording.hpp"
#include "program_runs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace exe = orv_test::exe;
namespace install = orv_test::install;
using testing_support::display_reachable;
using testing_support::lines_starting;
using testing_support::Outcome;
using testing_support::run_program;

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

    const Outcome r = run_program({"--root", folder.root().string(), "--replay", recording.string(), "--replay-exit"},
                                  {"ORV_TRACE=1"}, "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);

    // The docked screens' lines from the first on the board.
    const std::vector<std::string> docked = lines_starting(r.err, "trace dock screen=");
    const std::vector<std::string> board(
        std::find_if(docked.begin(), docked.end(),
                     [](const std::string& line) { return line.starts_with("trace dock screen=Bulletin "); }),
        docked.end());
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
