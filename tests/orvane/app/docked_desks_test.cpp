// The game's test variant on the synthetic installation, played from a recording as a
// player plays it: a commander docked at the neighbour Talvenor's station (a saved game,
// made here as the docked tests make it) reads the bulletin board, answers the military
// recruitment advert and finds the Military desk listing its missions, then opens the
// station's journal and reads (and scrolls) the news journal's issue. The developer
// screenshots of the desk and of the issue are kept as PNG pictures in the build's
// captures folder.
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/capture/png_writer.hpp"
#include "orvane/capture/shots.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saving/apply.hpp"
#include "support/app/run_state.hpp"
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"
#include "support/media/ppm_reader.hpp"
#include "support/session/recording.hpp"
#include "program_runs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace exe = orv_test::exe;
using input::WindowKey;
using testing_support::lines_starting;

constexpr double kStep = 0.02;
constexpr std::uint16_t kFirstMilitaryAdvert = 38'951;
constexpr std::uint16_t kLastMilitaryAdvert = 38'952;

// The game docked at Talvenor's station saved to `file`; the row of the military
// recruitment advert on the station's board, none when the board has none.
std::optional<std::size_t> save_docked_game(const fs::path& root, const fs::path& file) {
    fs::create_directories(root / "saves");
    orv_test::app::Loop loop = orv_test::app::docked_loop(root / "saves");
    if (!loop.state) return std::nullopt;
    RunState& state = *loop.state;
    navigation::Navigator& nav = *state.navigator;
    const orv_content::CacheLookup lookup(*state.cache);
    const auto offers = nav.station_offers(lookup, *nav.docked);
    EXPECT_TRUE(offers.ok()) << (offers.ok() ? "" : offers.error().text);
    if (!offers.ok()) return std::nullopt;
    const auto& posts = (*offers)->posts;
    const auto it = std::find_if(posts.begin(), posts.end(), [](const orv_core::bulletin::Post& p) {
        return p.code >= kFirstMilitaryAdvert && p.code <= kLastMilitaryAdvert;
    });
    const auto written = saves::save_atomic(file, build_save(state.commander, state.player, &nav, false, 0));
    EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.error().text);
    if (it == posts.end() || !written.ok()) return std::nullopt;
    return static_cast<std::size_t>(it - posts.begin());
}

bool one_colour(std::span<const std::uint32_t> pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p == pixels.front(); });
}

TEST(DockedDesks, TheMilitaryDeskListsItsMissionsAndTheJournalShowsItsIssue) {
    if (!testing_support::display_reachable()) GTEST_SKIP() << "no X display reachable";
    const exe::SyntheticExe& x = exe::synthetic_exe(exe::Release::Floppy);
    const orv_test::install::GameFolder folder(x.exe, x.mission_dat, {"VESSAMND.EXE", false});
    const fs::path save = folder.root() / "docked.json";
    const std::optional<std::size_t> advert = save_docked_game(folder.root() / "making", save);
    ASSERT_TRUE(advert) << "Talvenor's board carries the military recruitment advert";

    // Loaded, the game is docked on the Services screen, whose third row is the board;
    // Down moves to the advert, Enter answers it. J opens the journals, Enter the first
    // (the news journal), Down scrolls its issue by a line.
    const std::vector<std::string> shots = {"military", "journal", "journal-scrolled"};
    orv_test::session::RecordingBuilder builder;
    builder.idle(5, kStep).keys({WindowKey::Key3}, kStep).idle(3, kStep);
    for (std::size_t k = 0; k < *advert; ++k) builder.keys({WindowKey::Down}, kStep).idle(1, kStep);
    builder.keys({WindowKey::Enter}, kStep).idle(5, kStep).keys({WindowKey::LeftCtrl, WindowKey::F11}, kStep);
    builder.idle(3, kStep).keys({WindowKey::J}, kStep).idle(3, kStep).keys({WindowKey::Enter}, kStep).idle(5, kStep);
    builder.keys({WindowKey::LeftCtrl, WindowKey::F11}, kStep).idle(3, kStep);
    builder.keys({WindowKey::Down}, kStep).idle(10, kStep).keys({WindowKey::LeftCtrl, WindowKey::F11}, kStep);
    builder.idle(3, kStep);
    const fs::path recording = folder.root() / "desks.rec";
    builder.write(recording);

    const testing_support::Outcome run = testing_support::run_program(
        {"--root", folder.root().string(), "--dev", "--load", save.string(), "--replay", recording.string(),
         "--replay-exit"},
        {"ORV_TRACE=1"},
        "/dev/null", -1, ORVANE_FIXTURE_BINARY);
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 3000);

    // The desk lists its missions; the journal screen then shows the issue, which has no
    // rows of its own.
    const std::vector<std::string> docked = lines_starting(run.err, "trace dock screen=");
    const auto military = std::find_if(docked.begin(), docked.end(), [](const std::string& line) {
        return line.starts_with("trace dock screen=Military ");
    });
    ASSERT_NE(military, docked.end()) << run.err.substr(0, 3000);
    EXPECT_EQ(military->find(" rows=0"), std::string::npos) << *military;
    EXPECT_EQ(docked.back(), "trace dock screen=Journal scroll=0 selected=0 rows=0");

    // The pictures: each a whole output frame and not of one colour; the scrolled issue
    // differs from the one at the top.
    const fs::path captures = ORV_CAPTURE_DIR;
    fs::create_directories(captures);
    std::vector<std::vector<std::uint32_t>> pictures;
    for (std::size_t k = 0; k < shots.size(); ++k) {
        SCOPED_TRACE(shots[k]);
        const auto bytes = orv_core::files::read_regular(
            folder.root() / kShotsFolder / orv_core::format("shot-{:04}.ppm", k + 1), 1 << 21).bytes;
        const auto image = orv_test::ppm::read(bytes);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, kShotWidth);
        EXPECT_EQ(image->height, kShotHeight);
        EXPECT_FALSE(one_colour(image->pixels));
        const auto written = write_png(captures / ("game-" + shots[k] + ".png"), image->pixels, image->width,
                                       image->height);
        ASSERT_TRUE(written.ok()) << written.error().text;
        pictures.push_back(image->pixels);
    }
    EXPECT_NE(pictures[0], pictures[1]) << "the desk and the issue";
    EXPECT_NE(pictures[1], pictures[2]) << "the issue scrolled";
}

}  // namespace
}  // namespace orvane
