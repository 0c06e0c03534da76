// The save capture on a world where the default start is made: the save written, read back
// and resumed equal, the two pictures and the report.
#include "orvane/capture/captures.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/saves/folder.hpp"
#include "support/media/ppm_reader.hpp"
#include "support/navigation/start_world.hpp"
#include "support/navigation/verified_world.hpp"
#include "support/screen/screen_assets.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <sstream>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Built on the first call and kept for the rest of the run, so both tests work from the same cache
// and the returned reference stays valid. The screen assets are joined to the start world's
// because the capture draws flight screens as well as reading the world.
const orv_content::VerifiedCache& start_cache() {
    static const orv_content::VerifiedCache cache = [] {
        std::vector<orv_content::Asset> assets = orv_test::navigation::world_assets(orv_test::navigation::start_world());
        for (orv_content::Asset& a : orv_test::screen::screen_assets(4)) assets.push_back(std::move(a));
        return orv_test::screen::verified_cache(std::move(assets));
    }();
    return cache;
}

// The second argument is 1,048,576. A binary 640 x 480 PPM holds 921,600 bytes of pixels and a
// short header, so the pictures compared below stay under it.
std::string text_of(const fs::path& path) {
    const auto read = orv_core::files::read_regular(path, 1 << 20);
    return std::string(read.bytes.begin(), read.bytes.end());
}

TEST(SaveCapture, RoundTripPicturedAndReported) {
    TempFolder t;
    const fs::path folder = t / "evidence" / "save";
    fs::create_directories(folder);
    {
        // An unreadable file already stands under the save's name, so the load further down
        // succeeds only if the capture replaces it. The inner scope closes the stream, which puts
        // the text on disk before the capture starts.
        std::ofstream stale(folder / "roundtrip.json");
        stale << "an old save that does not read";
    }
    std::ostringstream log;
    const auto written = write_save_capture(folder, start_cache(), log);
    ASSERT_TRUE(written.ok()) << written.error().text;
    // A successful capture leaves the log empty; its findings go into the report file instead.
    EXPECT_EQ(log.str(), "");

    const fs::path file = folder / "roundtrip.json";
    const auto save = saves::load_game(file);
    ASSERT_TRUE(save.ok()) << save.error().text;
    // The test passes in no cargo, so these amounts come from the capture itself: 38 slots, with 7
    // in slot 0 and 3 in slot 19, the others zero. Non-zero slots let a hold lost on the way
    // through the file show up.
    std::vector<std::uint16_t> hold(38, 0);
    hold[0] = 7;
    hold[19] = 3;
    EXPECT_EQ(save->state.hold, hold);
    EXPECT_EQ(save->commander, saves::Commander::defaults());
    // A second navigator is made for start 0 from the same cache. Its state can equal the saved
    // one only while making a new game gives the same result each time and the capture saves the
    // navigator unadvanced.
    const auto start = navigation::Navigator::for_new_game(orv_content::CacheLookup(start_cache()), 0);
    ASSERT_TRUE(start.ok()) << start.error().text;
    EXPECT_EQ(save->navigation, start->save_state());

    for (const char* picture : {"save-before.ppm", "save-after.ppm"}) {
        const auto ppm = orv_test::ppm::read(orv_core::files::read_regular(folder / picture, 8 << 20).bytes);
        ASSERT_TRUE(ppm.has_value()) << picture;
        EXPECT_EQ(ppm->width, 640u) << picture;
        EXPECT_EQ(ppm->height, 480u) << picture;
    }
    // The picture drawn from the resumed game must match the earlier one byte for byte, so
    // anything on it that varied between two drawings would fail here.
    EXPECT_EQ(text_of(folder / "save-before.ppm"), text_of(folder / "save-after.ppm")) << "the same flight screen";

    // The path, the byte count, the commander and the system's name are worked out at run time,
    // the count from the save on disk; the rest is fixed text. A changed label, order or line feed
    // in the report fails the comparison.
    const std::string want = orv_core::format(
        "native save format: orvane-save version 2\nfile: {}\nbytes: {}\ncommander: {}\nsystem: {} (0x1aa51717)\n"
        "flight state: round-trip equal\nnavigator state: round-trip equal\noriginal-flight flag: false\n"
        "time acceleration: 0\nlegal: wanted=false alert=false offences=0 fines=[0, 0, 0, 0, 0, 0]\n"
        "ranks: [0, 0]\nmissions: []\n",
        orv_core::files::path_text(file), fs::file_size(file), saves::default_commander(),
        start->entries[start->system_index].name);
    EXPECT_EQ(text_of(folder / "save-roundtrip.txt"), want);
}

TEST(SaveCapture, RoundTripVerdict) {
    const auto start = navigation::Navigator::for_new_game(orv_content::CacheLookup(start_cache()), 0);
    ASSERT_TRUE(start.ok()) << start.error().text;
    // The reference side of each comparison: default commander, default flight and a fresh start's
    // navigator, built in memory with no file involved.
    const saves::SaveGame written =
        saves::SaveGame::create(saves::Commander::defaults(), flight::Flight{}, start->save_state());
    const std::string navigator_text = "Save capture: navigator did not resume byte-for-byte.";
    const std::string flight_text = "Save capture: flight state did not resume byte-for-byte.";
    struct Case {
        const char* label;
        // Alters the copies that stand for the resumed game, while the written save stays as it
        // was.
        std::function<void(navigation::NavigatorSave&, flight::Flight&)> change;
        std::string want;  // empty: equal
    };
    const Case kCases[] = {
        {"equal", [](navigation::NavigatorSave&, flight::Flight&) {}, ""},
        {"a navigator a second on", [](navigation::NavigatorSave& n, flight::Flight&) { n.clock += 1; }, navigator_text},
        {"one credit more", [](navigation::NavigatorSave&, flight::Flight& p) { p.credits += 10; }, flight_text},
        {"both: the navigator named",
         [](navigation::NavigatorSave& n, flight::Flight& p) { n.selected += 1, p.credits += 10; }, navigator_text},
    };
    for (const Case& c : kCases) {
        // Fresh copies for each case keep one case's change from leaking into the next.
        navigation::NavigatorSave resumed = *written.navigation;
        flight::Flight loaded = written.state;
        c.change(resumed, loaded);
        // The navigator's verdict comes before the flight's: when both differ, the error names the
        // navigator alone.
        const auto verdict = compare_round_trip(written, resumed, loaded);
        if (c.want.empty()) {
            EXPECT_TRUE(verdict.ok()) << c.label;
        } else {
            ASSERT_FALSE(verdict.ok()) << c.label;
            EXPECT_EQ(verdict.error().text, c.want) << c.label;
        }
    }
}

}  // namespace
}  // namespace orvane
