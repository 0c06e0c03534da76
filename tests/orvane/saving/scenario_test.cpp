// A game saved and loaded again: the busy navigator of the capture tests (ships parked,
// under way and dead, the station's traffic, a market asked for, offers and boards, a
// deadline, a script site and a script canister) docked at the hand-made system's station.
// The save is built, written under a name, loaded and applied; the rebuilt navigator saves
// the same record, the save written again is the same file, and both navigators carried
// past a midnight still save alike.
#include "orvane/saving/apply.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/files.hpp"
#include "orvane/saves/folder.hpp"
#include "support/navigation/capture_world.hpp"
#include "support/saves/resumable_world.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

namespace rw = orv_test::saves;
namespace fs = std::filesystem;
using navigation::Navigator;
using testing_support::TempFolder;

std::string text_of(const fs::path& path) {
    const auto read = orv_core::files::read_regular(path, saves::kSaveLimit);
    return std::string(read.bytes.begin(), read.bytes.end());
}

TEST(SaveScenario, SavedLoadedAndSavedAgain) {
    const orv_test::navigation::Payloads payloads = rw::resumable_world().payloads();
    const Navigator first = orv_test::navigation::busy_navigator(payloads);
    const navigation::NavigatorSave record = first.save_state();
    ASSERT_EQ(record.script_canisters.size(), 1u);
    ASSERT_TRUE(record.runtime && record.runtime->continuation);
    ASSERT_FALSE(record.runtime->continuation->offers.empty());
    ASSERT_FALSE(record.runtime->continuation->boards.empty());

    saves::Commander commander;
    commander.name = "Petra Lusk";
    const saves::SaveGame save = build_save(commander, rw::docked_player(), &first, true, 2);
    TempFolder t;
    const auto path = saves::save_named(t.path(), "Harbour Run", save);
    ASSERT_TRUE(path.ok()) << path.error().text;
    const auto loaded = saves::load_game(*path);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;

    flight::Flight player = flight::Flight::free_flight();
    std::optional<Navigator> navigator;
    std::optional<original_flight::OriginalFlight> original;
    station::DockState dock;
    std::uint64_t acceleration = 0;
    saves::Commander running;
    std::string status;
    const auto applied =
        apply_save(rw::resumable_cache(), *loaded, player, navigator, original, dock, acceleration, running, status);
    ASSERT_TRUE(applied.ok()) << applied.error().text;
    ASSERT_TRUE(navigator.has_value());
    EXPECT_EQ(navigator->save_state(), record);
    EXPECT_EQ(status, "Loaded commander Petra Lusk.");

    // Saved again from the running game, the file is the same.
    const auto again = saves::save_named(t.path(), "Harbour Run Again",
                                         build_save(running, player, &*navigator, original.has_value(), acceleration));
    ASSERT_TRUE(again.ok()) << again.error().text;
    EXPECT_EQ(text_of(*again), text_of(*path));

    // Both carried past the next midnight: the daily tick runs alike on both. The loaded
    // game holds the station's market as a saved one until it is asked for, which brings it
    // to the day; the running game's live market was ticked at midnight. Asked for, the two
    // agree.
    Navigator before = first;
    for (Navigator* n : {&before, &*navigator}) {
        const std::uint32_t day = n->calendar_day;
        for (int hour = 0; hour < 25; ++hour) n->advance(payloads, 3600.0);
        EXPECT_EQ(n->calendar_day, day + 1);
        ASSERT_TRUE(n->market(payloads, orv_test::navigation::kCaptureStation).ok());
    }
    EXPECT_EQ(navigator->save_state(), before.save_state());
}

}  // namespace
}  // namespace orvane
