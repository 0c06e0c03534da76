/*
 * Checks where a ship's statistics come from and how they reach the flight model. tables()
 * supplies one ship with usable statistics and two without. The first test reads them through
 * ship_stats from caches with one or both assets; the second has source_flight_model rebuild a
 * model, first from the cache and then from a table passed by the caller. The two sources differ
 * on a ship they have nothing for: the cache refuses it, the table does not.
 */
#include "orvane/boot/ship_stats.hpp"

#include "orvane/actions/flight_model.hpp"
#include "orvane/flight/flight.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/player/records.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/world/model_tables.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvane::boot {
namespace {

namespace fx = orv_test::model_viewer;

// Ship 20 with statistics (forward 12,000, reverse -2,725), ship 21 flagged but with an
// all-zero block, ship 22 without the flag.
orv_test::world::ModelTables tables() {
    orv_test::world::ModelTables t;
    t.model(20, {.has_stats = 1}).stats(20, {.s0 = 12000, .s2 = static_cast<std::uint16_t>(-2725), .byte4 = 3});
    t.model(21, {.has_stats = 1});
    // The block is deliberately not zero, so the refusal of ship 22 can only rest on the absent
    // flag, and that of ship 21 on the zero block.
    t.model(22, {}).stats(22, {.s0 = 1});
    return t;
}

TEST(ShipStats, Lookup) {
    const auto t = tables();
    struct Case {
        const char* label;
        bool records, stats;
        std::uint32_t ship;
        const char* want;  // null: found
    };
    const Case kCases[] = {
        {"no model records", false, true, 20, "Missing model records."},
        {"no statistics", true, false, 20, "Missing ship statistics."},
        {"a model past the records", true, true, 466, "No source model record for ship 466."},
        {"an all-zero block", true, true, 21, "No source flight statistics for ship 21."},
        {"a model without statistics", true, true, 22, "No source flight statistics for ship 22."},
        {"found", true, true, 20, nullptr},
    };
    for (const Case& c : kCases) {
        std::vector<orv_content::Asset> assets;
        if (c.records) assets.push_back(fx::records_asset(t.records()));
        if (c.stats) assets.push_back(fx::stats_asset(t.stats_blocks()));
        const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(assets);
        const auto stats = ship_stats(cache, c.ship);
        if (c.want) {
            ASSERT_FALSE(stats.ok()) << c.label;
            EXPECT_EQ(stats.error().text, c.want) << c.label;
            continue;
        }
        ASSERT_TRUE(stats.ok()) << stats.error().text;
        // The word packs two signed halves: the low one 0x2EE0 = 12,000 and the high one 0xF55B =
        // 62,811, which is -2,725 as a signed 16-bit number.
        EXPECT_EQ(stats->thrust, 0xF55B2EE0u);
        EXPECT_EQ(stats->gun_mountings, 3);
    }
}

TEST(ShipStats, RebuiltFlightModel) {
    const auto t = tables();
    const orv_content::VerifiedCache cache =
        orv_test::screen::verified_cache({fx::records_asset(t.records()), fx::stats_asset(t.stats_blocks())});
    flight::Flight record = orv_test::player::system_record({0, 0, 0}, {0, 0, 0});

    // The table argument is empty here, so the statistics must have come from the cache.
    const auto from_cache = orvane::source_flight_model(cache, {}, record, 2, StatsSource::Cache);
    ASSERT_TRUE(from_cache.ok()) << from_cache.error().text;
    EXPECT_EQ(from_cache->player.thrust_range[2], 0xF55B2EE0u);
    EXPECT_EQ(from_cache->player.motion.gun_mounts, 3);
    EXPECT_EQ(from_cache->time_rate, 99420u);

    record.ship = 22;
    const auto refused = orvane::source_flight_model(cache, {}, record, 0, StatsSource::Cache);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "No source flight statistics for ship 22.");

    // From the table: the entry for the ship, none past its end.
    std::vector<std::optional<orv_core::ships::ShipStats>> table(23);
    // The table has 23 entries, so 22 is its last index. The cache has just refused this ship;
    // with the table as the source it is accepted.
    table[22] = orv_test::player::hull(9000, -100);
    const auto from_table = orvane::source_flight_model(cache, table, record, 9, StatsSource::Table);
    ASSERT_TRUE(from_table.ok());
    // As signed halves this is 0xFF9C = -100 and 0x0064 = 100.
    EXPECT_EQ(from_table->player.thrust_range[0], 0xFF9C0064u);
    EXPECT_EQ(from_table->time_rate, 9942000u);
    // Ship 30 lies past the table's end, yet a model is still built. Its word 0xECD73FDE reads as
    // 16,350 in the low half and -4,905 in the high half, which is none of the values set up in
    // this test.
    record.ship = 30;
    const auto past = orvane::source_flight_model(cache, table, record, 0, StatsSource::Table);
    ASSERT_TRUE(past.ok());
    EXPECT_EQ(past->player.thrust_range[2], 0xECD73FDEu);
}

}  // namespace
}  // namespace orvane::boot
