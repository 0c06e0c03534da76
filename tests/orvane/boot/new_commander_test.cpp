/*
 * Checks how a commander is made from a content cache and a navigator that carries a new-game
 * record. assets() makes the cache's contents and start_world() the navigator; both go to
 * new_commander, which answers with a flight record and a model state, or with an error text. The
 * first test spoils the inputs and pins which error is given, the second follows the values of
 * start type 3 into the result. The model numbers below tie the two helpers together: a ship or
 * body number used in the world needs its record in assets().
 */
#include "orvane/boot/new_commander.hpp"

#include "orvane/boot/assets.hpp"
#include "orvane/boot/start_table.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/content/cache_fixture.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/navigation/live_world.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/world/model_tables.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::boot {
namespace {

namespace nav = orv_test::navigation;
namespace fx = orv_test::model_viewer;

constexpr std::uint32_t kShip = 20;
constexpr std::uint32_t kBareShip = 22;  // a model record without a statistics block
constexpr std::uint32_t kPortModel = 30;
constexpr std::uint32_t kPlanetModel = 40;

// Every essential asset: the model records and statistics for real, the others as short
// stand-ins (only their presence counts before a game is made). `left_out` is not written.
std::vector<orv_content::Asset> assets(std::string_view left_out = {}) {
    orv_test::world::ModelTables t;
    // The field behind s2 is an unsigned 16-bit word, so the negative value goes in as its bit
    // pattern: 65,536 - 2,725 = 62,811.
    t.model(kShip, {.scale_a = 3, .radius_a = 100, .radius_b = 80, .has_stats = 1})
        .stats(kShip, {.s0 = 12000, .s2 = static_cast<std::uint16_t>(-2725), .s6 = 100});
    t.model(kBareShip, {});
    t.model(kPortModel, {.radius_a = 500, .radius_b = 500});
    t.model(kPlanetModel, {.scale_a = 20, .flags = 0x10, .radius_a = 6000, .radius_b = 6000});
    std::vector<orv_content::Asset> out;
    for (std::string_view id : kEssentialAssets) {
        if (id == left_out) continue;
        if (id == "base:model/records") out.push_back(fx::records_asset(t.records()));
        else if (id == "base:ship/stats") out.push_back(fx::stats_asset(t.stats_blocks()));
        else
            out.push_back({std::string(id), std::string(id.substr(5)) + ".bin", content_fixture::bytes_of("x"),
                           orv_content::AssetKind::IntroStrings{1, 0}});
    }
    return out;
}

// A station start: the port above its planet, the ship docked there.
navigation::Navigator start_world(std::uint8_t start_type) {
    navigation::Body planet = nav::body({.kind = navigation::Kind::Planet, .position = {0, -7'000'000, 0},
                                         .radius = 6'000'000, .name = "Osswick", .model = kPlanetModel});
    navigation::Body port = nav::body({.kind = navigation::Kind::Starport, .position = {0, 0, 0},
                                       .name = "Osswick Reach", .model = kPortModel, .pads = true});
    // The parent and `docked` below are indices into the list given to navigator_of: the planet is
    // 0 and the port 1, so the order of that list matters.
    port.parent = 0;
    navigation::Navigator n = nav::navigator_of({planet, port});
    n.docked = 1;
    n.new_game = navigation::NewGameState{.seat = {0, 9700, 0},
                                          .cash = 5000,
                                          .ship = kShip,
                                          .start_type = start_type,
                                          .player_state = 7};
    return n;
}

TEST(BootNewCommander, RefusalsInOrder) {
    struct Case {
        const char* label;
        std::string_view left_out;
        bool start_record;
        std::uint32_t ship;
        std::string want;
    };
    // The first case has two faults at once, a left-out asset and no start record, so its text
    // shows the order of the checks. Ships 22 and 466 differ in what is absent: 22 has a model
    // record but no statistics, 466 has no record at all.
    const Case kCases[] = {
        // The assets are checked before the start record is looked at.
        {"a missing essential asset first", "base:terrain/maps", false, kShip,
         "Cannot start the source game: missing or empty essential asset base:terrain/maps. Re-import the game files."},
        {"no start record", {}, false, kShip, "Missing source start record."},
        // The statistics lookup speaks before the commander builder ("Missing new-game model.").
        {"a ship without statistics", {}, true, kBareShip, "No source flight statistics for ship 22."},
        {"a ship past the records", {}, true, 466, "No source model record for ship 466."},
    };
    for (const Case& c : kCases) {
        const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(assets(c.left_out));
        navigation::Navigator n = start_world(3);
        // The ship is written only while the record is there; after the reset the optional is
        // empty and must not be dereferenced.
        if (!c.start_record) n.new_game.reset();
        else n.new_game->ship = c.ship;
        const auto made = new_commander(cache, n);
        ASSERT_FALSE(made.ok()) << c.label;
        EXPECT_EQ(made.error().text, c.want) << c.label;
    }
}

TEST(BootNewCommander, StationStartIsDockedWithItsMissilesAndHold) {
    const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(assets());
    const auto made = new_commander(cache, start_world(3));
    ASSERT_TRUE(made.ok()) << made.error().text;
    const auto& [record, state] = *made;
    EXPECT_EQ(record.mode, flight::Mode::Docked);
    EXPECT_FALSE(state.pad_bodies.has_value());
    // Start type 3 carries four missiles. Each takes one pylon from the first on as the value 130,
    // and the other six of the ten stay 0. Combat and loadout hold their own lists, so both are
    // compared.
    const std::array<std::uint8_t, 10> missiles = {130, 130, 130, 130, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(record.combat.missiles, missiles);
    EXPECT_EQ(record.loadout.missiles, missiles);
    // The size is asserted before the loop, since a hold shorter than 20 slots would otherwise
    // pass without slot 19 being looked at.
    ASSERT_EQ(record.hold.size(), 38u);
    for (std::size_t slot = 0; slot < record.hold.size(); ++slot)
        EXPECT_EQ(record.hold[slot], slot == 19 ? 4 : 0) << slot;
    // The 7 is the player_state that start_world put in the new-game record.
    EXPECT_EQ(state.player.mode, 7);
}

}  // namespace
}  // namespace orvane::boot
