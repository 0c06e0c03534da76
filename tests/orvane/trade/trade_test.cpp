/*
 * Runs the trading functions against a scripted dock and compares messages, the player's record
 * and the market with worked numbers. A test sets the fields of its own DocksideDouble, passes it
 * with a player and a cache to the function under test, then reads back what changed in the double
 * and the player. Money is counted in tenths of a credit, so a price of 100 takes 100 from the
 * credits field. The tests cover trade itself, the listings and hold sums, the equipment a hull
 * includes in its capacity, and illegal goods with their fines.
 */
#include "orvane/trade/trade.hpp"

#include "support/navigation/world_cache.hpp"
#include "support/player/records.hpp"
#include "support/station/dockside_double.hpp"
#include "support/world/model_tables.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::trade {
namespace {

using orv_test::station::DocksideDouble;

constexpr std::size_t kStation = 3;
constexpr std::size_t kGood = 5;

// A record with `held` tonnes of good 5 and `credits` tenths, on a hull with no equipment.
flight::Flight trader(std::uint16_t held, std::uint32_t credits) {
    // The hold slot number is the good's index, so the good's tonnes are read back later as
    // hold.at(kGood).
    auto p = orv_test::player::fitted({.cargo = {{kGood, held}}});
    p.credits = credits;
    return p;
}

// One trade: the request and the state before it, then the message and the state wanted after it.
// The rows fill these fields by position, so a field added or moved here shifts the values in the
// whole table.
struct TradeCase {
    const char* what;
    bool buy;
    std::uint32_t count;
    std::uint16_t held;
    std::uint32_t credits;
    std::int32_t stock, price;
    std::int32_t capacity;
    const char* message;
    std::uint16_t want_held;
    std::uint32_t want_credits;
    std::int32_t want_stock;
};

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A request is met tonne by tonne until something stops it, and the tonnes already moved stay
// moved. With 250 credits at a price of 100, a request for 10 buys 2, leaves 50 and ends with the
// message about affording. A disposal at -50 with 120 credits gets rid of 2 of 5 tonnes, leaves 20
// and raises the stock from 100 to 102. Credits stop at 1000000000, and the stock stops at kMax.
constexpr TradeCase kTrades[] = {
    {"3 fit of 10", true, 10, 17, 100000, 100, 100, 20, "Your cargo hold is full.", 20, 99700, 97},
    {"exactly filling the hold", true, 3, 17, 100000, 100, 100, 20, "Buying Good 5.", 20, 99700, 97},
    {"4 in stock", true, 10, 0, 100000, 4, 100, 20, "We have no Good 5 in stock.", 4, 99600, 0},
    {"none in stock", true, 1, 0, 100000, 0, 100, 20, "We have no Good 5 in stock.", 0, 100000, 0},
    {"credits for 2", true, 10, 0, 250, 100, 100, 20, "You cannot afford Good 5.", 2, 50, 98},
    {"a full hold before the first", true, 1, 20, 100000, 100, 100, 20, "Your cargo hold is full.", 20, 100000, 100},
    {"count 0 is 1", true, 0, 0, 100000, 100, 100, 20, "Buying Good 5.", 1, 99900, 99},
    {"a price of 0 needs no credits", true, 2, 0, 0, 100, 0, 20, "Buying Good 5.", 2, 0, 98},
    {"a negative price pays the buyer", true, 2, 0, 10, 100, -40, 20, "Buying Good 5.", 2, 90, 98},
    {"a large negative price clamps", true, 1, 0, 1000000000, 100, kMin, 20, "Buying Good 5.", 1, 1000000000, 99},
    {"negative stock is no empty stock", true, 1, 0, 100000, -5, 100, 20, "Buying Good 5.", 1, 99900, -6},
    {"3 held of 10", false, 10, 3, 0, 100, 100, 20, "You have no Good 5 to sell.", 0, 300, 103},
    {"selling all held", false, 3, 3, 0, 100, 100, 20, "Selling Good 5.", 0, 300, 103},
    {"nothing to sell", false, 1, 0, 500, 100, 100, 20, "You have no Good 5 to sell.", 0, 500, 100},
    {"disposal until the credits run out", false, 10, 5, 120, 100, -50, 20,
     "You cannot afford the charge to \"sell\" (ie remove) Good 5.", 3, 20, 102},
    {"disposal of all held", false, 2, 2, 120, 100, -50, 20, "Selling Good 5.", 0, 20, 102},
    {"the credits cap", false, 3, 3, 999999900, 100, 100, 20, "Selling Good 5.", 0, 1000000000, 103},
    {"a sale near 2^31 does not overflow", false, 1, 1, 1000000000, 100, kMax, 20, "Selling Good 5.", 0, 1000000000,
     101},
    {"stock saturates", false, 1, 1, 0, kMax, 100, 20, "Selling Good 5.", 0, 100, kMax},
};

TEST(Trade, UnitByUnitWithEveryStop) {
    const orv_test::navigation::Payloads cache;
    for (const auto& c : kTrades) {
        // Each row needs a new double, because the trade changes its stock and the double keeps a
        // list of the markets asked for.
        DocksideDouble dock;
        dock.hull_capacity = c.capacity;
        dock.live.goods[kGood] = {.availability = c.stock, .price = c.price};
        auto player = trader(c.held, c.credits);
        const auto message = trade(dock, cache, player, kStation, kGood, c.buy, c.count);
        // A trade that stops early, or moves nothing at all, is still a success with a message.
        // Only an error fails here, and it ends the whole table, since the message could not be
        // read.
        ASSERT_TRUE(message) << c.what << ": " << message.error().text;
        EXPECT_EQ(*message, c.message) << c.what;
        EXPECT_EQ(player.hold.at(kGood), c.want_held) << c.what;
        EXPECT_EQ(player.credits, c.want_credits) << c.what;
        EXPECT_EQ(dock.live.goods[kGood].availability, c.want_stock) << c.what;
        // The market is asked for once per trade, not once per tonne: a single entry is wanted
        // even where 10 tonnes were requested.
        EXPECT_EQ(dock.markets_asked, std::vector<std::size_t>{kStation}) << c.what;
    }
}

// Whatever length the hold list arrives with, trade leaves it at kHoldSlots: lists of 0 and 3
// slots grow and one of 40 is cut. This happens even when the trade itself is refused.
TEST(Trade, TheHoldIsExactly38SlotsOnceTheMarketIsReached) {
    const orv_test::navigation::Payloads cache;
    for (std::size_t slots : {0u, 3u, 40u}) {
        DocksideDouble dock;
        auto player = trader(0, 0);
        player.hold.assign(slots, 0);
        const auto message = trade(dock, cache, player, kStation, 1, false, 1);  // refused: nothing to sell
        ASSERT_TRUE(message);
        EXPECT_EQ(*message, "You have no Good 1 to sell.");
        EXPECT_EQ(player.hold.size(), kHoldSlots) << slots;
    }
}

// The double's hull takes 20 tonnes by default, so 19 in slot 36 leave room for one: of the 5
// tonnes asked for, 1 is bought. Summing only the goods on sale would let all 5 in.
TEST(Trade, CargoBeyondTheTradedSlotsCountsAsUsed) {
    const orv_test::navigation::Payloads cache;
    DocksideDouble dock;
    auto player = trader(0, 100000);
    player.hold.at(36) = 19;  // not traded here, but it takes room
    ASSERT_TRUE(trade(dock, cache, player, kStation, kGood, true, 5));
    EXPECT_EQ(player.hold.at(kGood), 1);
}

TEST(Trade, ErrorsLeaveRecordAndMarketAlone) {
    const orv_test::navigation::Payloads cache;
    struct Case {
        const char* what;
        std::size_t index;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Each one breaks the double in one way before the trade.
        void (*spoil)(DocksideDouble&);
        const char* error;
    };
    // Goods 0 to 32 can be traded, so 33 is the first index refused.
    const Case cases[] = {
        {"index 33", 33, [](DocksideDouble&) {}, "no such commodity"},
        {"no tables", kGood, [](DocksideDouble& d) { d.tables.clear(); }, "no market tables"},
        {"a market error", kGood, [](DocksideDouble& d) { d.market_error = "no system tables"; }, "no system tables"},
    };
    for (const auto& c : cases) {
        DocksideDouble dock;
        c.spoil(dock);
        auto player = trader(4, 5000);
        // A hold of 12 slots makes an early resize visible: if trade brought the list to its full
        // length before finding the error, the comparison with the copy below would fail.
        player.hold.resize(12);
        const auto before = player;
        const auto market = dock.live;
        const auto result = trade(dock, cache, player, kStation, c.index, true, 1);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().text, c.error) << c.what;
        EXPECT_EQ(player, before) << c.what;
        EXPECT_EQ(dock.live, market) << c.what;
    }
}

// The sign has to survive a whole part of zero, as in -7 giving "-0.7". kMin is the hard case,
// since its magnitude does not fit in a signed 32-bit value.
TEST(Credits, TenthsAsText) {
    constexpr std::pair<std::int32_t, const char*> kCases[] = {
        {12345, "1234.5"}, {-7, "-0.7"}, {0, "0.0"}, {-15, "-1.5"}, {kMin, "-214748364.8"}, {kMax, "214748364.7"}};
    for (const auto& [tenths, text] : kCases) EXPECT_EQ(credits(tenths), text) << tenths;
}

TEST(ListingWith, IllegalGoodsOnlyOnTheBlackMarket) {
    const orv_test::navigation::Payloads cache;
    DocksideDouble dock;
    dock.legality->at(5) = 0x80;
    dock.legality->at(34) = 0x80;  // past the traded goods: no row either way
    dock.live.goods[5] = {.availability = 7, .price = -20};
    auto player = trader(9, 0);
    // The listing has to cope with a hold shorter than the list of goods, as it gets the player's
    // record without a trade having set its length.
    player.hold.resize(4);  // slot 5 is past the end: 0 held

    const auto station = listing_with(dock, cache, kStation, player, false);
    ASSERT_TRUE(station);
    // 33 goods less the illegal one at index 5. The mark at 34 takes no further row away, as that
    // slot has none.
    EXPECT_EQ(station->size(), 32u);
    EXPECT_TRUE(std::none_of(station->begin(), station->end(), [](const Listing& l) { return l.index == 5; }));

    const auto black = listing_with(dock, cache, kStation, player, true);
    ASSERT_TRUE(black);
    // The black market lists the legal goods too, so here row and index agree. The size is
    // asserted first because the row is read by position.
    ASSERT_EQ(black->size(), 33u);
    EXPECT_EQ(black->at(5), (Listing{.name = "Good 5", .index = 5, .price = -20, .stock = 7, .tonnes = 0}));
}

TEST(ListingWith, ErrorsPassThrough) {
    const orv_test::navigation::Payloads cache;
    const auto player = trader(0, 0);
    DocksideDouble no_system;
    no_system.legality = orv_core::Error{"no system tables"};
    EXPECT_EQ(listing_with(no_system, cache, kStation, player, false).error().text, "no system tables");
    DocksideDouble no_tables;
    no_tables.tables.clear();
    EXPECT_EQ(listing_with(no_tables, cache, kStation, player, false).error().text, "no market tables");
}

// The used figure sums all 40 entries, including the two past slot 37, and the capacity is passed
// on as given even when the cargo exceeds it: 40 used of 12.
TEST(HoldOf, SlotsAndTheWholeListsSum) {
    auto player = trader(0, 0);
    player.hold.assign(40, 1);
    const Hold h = hold_of(player, 12);
    EXPECT_EQ(h.capacity, 12);
    EXPECT_EQ(h.used, 40);
    EXPECT_EQ(h.slots[37], 1);
}

struct BaselineCase {
    std::uint8_t type;
    std::uint32_t general;
    std::size_t missiles;
    std::uint8_t drive;
};

// Equipment a new game starts with is part of its hull and takes no cargo room. For each start
// type the baseline must equal the expected loadout exactly, missiles and drive included.
TEST(Capacity, ANewGamesFirstHullIncludesTheStartEquipment) {
    constexpr BaselineCase kCases[] = {{0, 0x40240020, 2, 2}, {1, 0x40240020, 2, 2}, {2, 0x40200020, 2, 1},
                                       {3, 0x00240020, 4, 3}, {4, 0x40240020, 2, 2}, {5, 0x40240020, 2, 2}};
    const orv_test::navigation::Payloads cache;
    for (const auto& c : kCases) {
        DocksideDouble dock;
        dock.new_game = orv_test::station::new_game(c.type);
        const auto player = trader(0, 0);
        orv_core::equipment::Loadout want;
        want.general = c.general;
        std::fill_n(want.missiles.begin(), c.missiles, std::uint8_t{0x82});
        want.drive = c.drive;
        // The cast prints the type as a number; a std::uint8_t would be streamed as a character.
        EXPECT_EQ(baseline(dock, cache, player), want) << int(c.type);
        // Carrying exactly that equipment leaves the hull capacity free; cargo is not counted.
        auto equipped = player;
        equipped.loadout = want;
        equipped.hold.at(0) = 15;
        EXPECT_EQ(capacity(dock, cache, equipped), 20) << int(c.type);
    }
}

// Once the hull is marked as bought, the start equipment no longer counts as included. Only a
// drive whose word is negative stays in the baseline: 0x8003 has the sign bit set and gives drive
// 3, while 0x0003 gives 0.
TEST(Capacity, ABoughtHullIncludesOnlyItsBuiltInDrive) {
    orv_test::world::ModelTables models;
    models.stat(30, 20, 0x8003, 2);  // model 30: drive word negative, drive 3 built in
    models.stat(31, 20, 0x0003, 2);  // model 31: drive 3, removable
    orv_test::navigation::Payloads cache;
    cache.set("base:ship/stats", models.stats_blocks());

    DocksideDouble dock;
    dock.new_game = orv_test::station::new_game(0);
    dock.new_game->bought = true;
    auto player = trader(0, 0);
    player.loadout.drive = 3;
    for (const auto& [model, drive] : {std::pair{30u, 3}, std::pair{31u, 0}}) {
        player.ship = model;
        EXPECT_EQ(baseline(dock, cache, player).drive, drive) << model;
    }
    player.ship = 31;  // the fitted Class 2 Hyperdrive weighs 25: capacity 20 - 25 stays 0
    EXPECT_EQ(capacity(dock, cache, player), 0);
    // The same drive is still fitted, but this model includes it, so its 25 tonnes are not charged
    // and all 20 stay free.
    player.ship = 30;
    EXPECT_EQ(capacity(dock, cache, player), 20);
}

// Byte 36 lies past the 33 goods a listing can show, so this check must read further than the
// listing does. A failed legality lookup comes back as an error, not as false.
TEST(IllegalAvailable, AnyOfThe37Bytes) {
    const orv_test::navigation::Payloads cache;
    DocksideDouble dock;
    EXPECT_EQ(illegal_available(dock, cache).value(), false);
    dock.legality->at(36) = 0x81;
    EXPECT_EQ(illegal_available(dock, cache).value(), true);
    dock.legality = orv_core::Error{"no system tables"};
    EXPECT_EQ(illegal_available(dock, cache).error().text, "no system tables");
}

// An index past the goods and an empty set of tables both give no value, so a caller can tell a
// missing price from a price of 0.
TEST(GalacticAverage, TheGoodsBasePrice) {
    DocksideDouble dock;
    EXPECT_EQ(galactic_average(dock.tables, 4), 1000);
    EXPECT_EQ(galactic_average(dock.tables, 33), std::nullopt);
    EXPECT_EQ(galactic_average({}, 4), std::nullopt);
}

// The fine builds up in the dock's record, so both calls must use the same double. The first finds
// nothing owed and adds 5000, shown as $500.0; the second reports an earlier fine and brings the
// debt to 10000. Allegiance 8 is kept in slot 2 of the records and points.
TEST(PoliceSting, TheFineIsOwedWhereThePoliceAskForIt) {
    DocksideDouble dock;
    dock.system_allegiance = 8;  // slot 2
    const Sting first = police_sting(dock);
    EXPECT_EQ(first.message, "Trading in illegal goods is not permitted here. Pay a $500.0 fine.");
    EXPECT_EQ(first.fine, 0u);  // the offence carries no fine of its own, only points
    EXPECT_EQ(first.fine_owed, 5000u);
    EXPECT_FALSE(first.had_fine);
    EXPECT_EQ(dock.record.owed(8), 5000u);
    EXPECT_EQ(dock.record.records[2], 1u << 5);
    EXPECT_EQ(dock.record.points[2], 20u);

    const Sting second = police_sting(dock);
    EXPECT_TRUE(second.had_fine);
    EXPECT_EQ(dock.record.owed(8), 10'000u);
}

}  // namespace
}  // namespace orvane::trade
