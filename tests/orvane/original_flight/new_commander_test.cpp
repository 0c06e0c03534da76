/*
 * Checks how OriginalFlight::new_commander turns a navigator with a new-game state, plus the model
 * records and ship statistics in the asset cache, into a flight record and its matching flight
 * state. start_world and assets build a valid start, which the refusal cases then break one
 * condition at a time. The start type chooses the rest: the table row for combat and loadout, the
 * way the ship faces, and whether the game opens docked or already taking off from a pad.
 */
#include "orvane/original_flight/original_flight.hpp"

#include "orvane/boot/start_table.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/navigation/live_world.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/world/model_tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvane::original_flight {
namespace {

namespace nav = orv_test::navigation;
namespace fx = orv_test::model_viewer;

constexpr std::uint32_t kShip = 20;
constexpr std::uint32_t kPortModel = 30;
constexpr std::uint32_t kPlanetModel = 40;
// Index of the port in the body list, so start_world has to keep the planet first and the port
// second.
constexpr std::size_t kPort = 1;

// Ship 20 is the complete one. Models 21 and 22 each lack one half of what a ship needs, a filled
// statistics block or the flag that announces it, and both must be refused.
orv_test::world::ModelTables tables() {
    orv_test::world::ModelTables t;
    t.model(kShip, {.scale_a = 3, .radius_a = 100, .radius_b = 80, .has_stats = 1})
        .stats(kShip, {.s0 = 12000, .s2 = static_cast<std::uint16_t>(-2725), .s6 = 100});
    t.model(21, {.has_stats = 1});               // flagged, an all-zero block
    t.model(22, {}).stats(22, {.s0 = 1});        // a block, but not flagged
    t.model(kPortModel, {.radius_a = 500, .radius_b = 500});
    t.model(kPlanetModel, {.scale_a = 20, .flags = 0x10, .radius_a = 6000, .radius_b = 6000});
    return t;
}

// Either table can be left out to provoke its own refusal.
std::vector<orv_content::Asset> assets(bool records = true, bool stats = true) {
    const auto t = tables();
    std::vector<orv_content::Asset> out;
    out.push_back(fx::sine_asset());  // the cache is never empty
    if (records) out.push_back(fx::records_asset(t.records()));
    if (stats) out.push_back(fx::stats_asset(t.stats_blocks()));
    return out;
}

// The port turned a quarter turn about y; its planet below it.
navigation::Navigator start_world(std::uint8_t start_type) {
    // The planet's centre is 7,000,000 below the port and its radius 6,000,000, so the port hangs
    // 1,000,000 above the surface.
    navigation::Body planet = nav::body({.kind = navigation::Kind::Planet, .position = {0, -7'000'000, 0},
                                         .radius = 6'000'000, .name = "Calder", .model = kPlanetModel});
    navigation::Body port = nav::body({.kind = navigation::Kind::Starport, .position = {0, 0, 0}, .name = "Calder Field",
                                       .model = kPortModel, .pads = true});
    // The parent is an index into the body list, so 0 is the planet and not an absent parent.
    port.parent = 0;
    port.axes = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    navigation::Navigator n = nav::navigator_of({planet, port});
    n.docked = kPort;
    // The seat is in integer units of 9,700 to one record unit, chosen to come out as the whole
    // numbers 1, 2 and -3.
    n.new_game = navigation::NewGameState{.seat = {9700, 19400, -29100},
                                          .cash = 10000,
                                          .ship = kShip,
                                          .start_type = start_type,
                                          .player_state = 36};
    return n;
}

TEST(NewCommander, Refusals) {
    struct Case {
        const char* label;
        // A plain function pointer is enough because no case captures anything.
        void (*change)(navigation::Navigator&);
        bool records, stats;
        std::string want;
    };
    // The port past the bodies is tried with both assets missing, which shows that the port is
    // checked before the assets are read. Start type 6 is the first one past the supported 0 to 5.
    // Cash is unsigned, but 0x80000000 has the sign bit set and counts as negative.
    const Case kCases[] = {
        {"no start record", [](navigation::Navigator& n) { n.new_game.reset(); }, true, true, "No source new-game record."},
        {"no port", [](navigation::Navigator& n) { n.docked.reset(); }, true, true, "New commander has no starting port."},
        {"a port past the bodies, before any asset", [](navigation::Navigator& n) { n.docked = 2; }, false, false,
         "Starting port is missing."},
        {"no model records", [](navigation::Navigator&) {}, false, true, "Missing model records."},
        {"no statistics", [](navigation::Navigator&) {}, true, false, "Missing ship statistics."},
        {"a ship past the records", [](navigation::Navigator& n) { n.new_game->ship = 466; }, true, true,
         "Missing new-game model."},
        {"a port model past the records", [](navigation::Navigator& n) { n.bodies[kPort].words[3] = 900; }, true, true,
         "Missing new-game model."},
        {"a ship whose block is zero", [](navigation::Navigator& n) { n.new_game->ship = 21; }, true, true,
         "Missing new-game ship statistics."},
        {"a ship without the statistics flag", [](navigation::Navigator& n) { n.new_game->ship = 22; }, true, true,
         "Missing new-game ship statistics."},
        {"start type 6", [](navigation::Navigator& n) { n.new_game->start_type = 6; }, true, true,
         "Unsupported source start type 6."},
        {"negative cash", [](navigation::Navigator& n) { n.new_game->cash = 0x80000000u; }, true, true,
         "Invalid starting cash."},
    };
    for (const Case& c : kCases) {
        // Type 3 is a valid start, as the next test shows, so a refusal can only come from the
        // change made here or from the missing asset.
        navigation::Navigator n = start_world(3);
        c.change(n);
        const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(assets(c.records, c.stats));
        const auto made = OriginalFlight::new_commander(cache, n);
        // Must stop here on success, because the next line reads an error that would not exist.
        ASSERT_FALSE(made.ok()) << c.label;
        EXPECT_EQ(made.error().text, c.want) << c.label;
    }
}

TEST(NewCommander, DockedStationStart) {
    const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(assets());
    const auto made = OriginalFlight::new_commander(cache, start_world(3));
    ASSERT_TRUE(made.ok()) << made.error().text;
    const auto& [record, state] = *made;
    // The expected combat and loadout values are read from the same start table row, so this test
    // follows the table if it changes.
    const boot::StartSpec row = *boot::StartSpec::get(3);

    EXPECT_EQ(record.mode, flight::Mode::Docked);
    EXPECT_TRUE(record.system_flight);
    EXPECT_EQ(record.ship, kShip);
    EXPECT_EQ(record.credits, 10000u);
    EXPECT_EQ(record.stock, 50u);
    // All 38 slots are compared, so cargo in the wrong slot fails as well as a wrong amount. The
    // pad start below expects 1 in slot 19 instead of 4.
    std::vector<std::uint16_t> hold(38, 0);
    hold[19] = 4;
    EXPECT_EQ(record.hold, hold);
    EXPECT_EQ(record.combat, row.combat());
    EXPECT_EQ(record.loadout, row.loadout());
    // The seat is only scaled. Had the port's quarter turn been applied to it, x and z would have
    // changed places.
    EXPECT_EQ(record.position, (flight::Vec3{1, 2, -3}));
    EXPECT_EQ(record.velocity, (flight::Vec3{0, 0, 0}));
    EXPECT_EQ(record.thrust, 0);
    EXPECT_EQ(record.damage, damage::Damage{});
    EXPECT_EQ(record.random, flight::kStartRandom);
    EXPECT_FALSE(record.death.has_value());
    EXPECT_TRUE(record.mining.empty());
    EXPECT_TRUE(record.resume.has_value());
    EXPECT_EQ(state.player.mode, 36);
    // A docked start has no take-off under way, so there are no pad bodies, and the absolute
    // position is the seat itself.
    EXPECT_FALSE(state.pad_bodies.has_value());
    EXPECT_EQ(state.absolute_position(), (Triple64{9700, 19400, -29100}));
}

TEST(NewCommander, FacingByStartType) {
    const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(assets());
    for (std::uint8_t type = 0; type <= 5; ++type) {
        navigation::Navigator n = start_world(type);
        const auto made = OriginalFlight::new_commander(cache, n);
        ASSERT_TRUE(made.ok()) << made.error().text;
        const flight::Axes& port = n.bodies[kPort].axes;
        // Types 0, 4 and 5 face the opposite way to the port. That is a half turn about the up
        // axis: rows 0 and 2 change sign and row 1 stays. The port's nose row (1, 0, 0) becomes
        // (-1, 0, 0) for the ship.
        const bool away = type == 0 || type == 4 || type == 5;
        ASSERT_TRUE(made->first.axes.has_value());
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_NEAR((*made->first.axes)[r][c], (away && r != 1 ? -1 : 1) * port[r][c], 1e-9)
                    << int(type) << " row " << r;
    }
}

TEST(NewCommander, PadStartBeginsTheTakeOff) {
    const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(assets());
    for (const bool parent : {true, false}) {
        navigation::Navigator n = start_world(1);
        // A port without a parent body must still give a take-off, but its pad table then has one
        // entry fewer, 2 instead of 3.
        if (!parent) n.bodies[kPort].parent.reset();
        const auto made = OriginalFlight::new_commander(cache, n);
        ASSERT_TRUE(made.ok()) << made.error().text;
        const auto& [record, state] = *made;
        // The navigator still names the port as docked, yet the record opens in flight, because
        // the take-off has already begun.
        EXPECT_EQ(record.mode, flight::Mode::Flight) << parent;
        EXPECT_TRUE(state.pad_bodies.has_value()) << parent;
        EXPECT_TRUE(state.pad_cache.has_value()) << parent;
        // The take-off's pad words go with the record's resume words.
        ASSERT_TRUE(record.resume.has_value()) << parent;
        ASSERT_TRUE(record.resume->pad.has_value()) << parent;
        EXPECT_EQ(record.resume->pad->cache, *state.pad_cache) << parent;
        EXPECT_EQ(record.resume->pad->entries.size(), parent ? 3u : 2u) << parent;
        EXPECT_EQ(record.hold[19], 1) << parent;
        EXPECT_EQ(state.player.mode, 36) << parent;
    }
}

}  // namespace
}  // namespace orvane::original_flight
