// The navigator over days and systems on synthetic payloads: the developer start, the
// clock advance with and without regeneration, three midnights of daily ticks (a
// deadline expiring on its day), a market made on day 0 and asked for again on day 3,
// ships carried with their bodies, and the jump into a test system.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/persisted.hpp"
#include "orvane/navigation/entries.hpp"
#include "support/navigation/world_cache.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace orvane::navigation;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;
using orv_test::navigation::WorldCache;

constexpr std::uint32_t kHandmade = 0x02A3D715;
constexpr std::size_t kStation = 2;

WorldCache handmade_world() {
    WorldCache w;
    w.systems.dos_u32(20496, kHandmade);
    w.galaxy.fill_density(255);
    return w;
}

Triple64 minus(const Triple64& a, const Triple64& b) {
    namespace fx = orv_core::fixed;
    return {fx::wrapping_sub(a[0], b[0]), fx::wrapping_sub(a[1], b[1]), fx::wrapping_sub(a[2], b[2])};
}

NpcShip ship(std::uint32_t id, Role role, State state, Triple64 position, Triple64 anchor) {
    NpcShip s;
    s.id = id;
    s.role = role;
    s.state = state;
    s.position = position;
    s.anchor = anchor;
    return s;
}

class NavigatorScenario : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = Navigator::create(cache);
        ASSERT_TRUE(made.ok()) << made.error().text;
        nav = std::move(*made);
        ASSERT_EQ(nav.bodies.size(), 3u);
        ASSERT_EQ(nav.bodies[kStation].kind, Kind::Station);
    }

    const orv_test::navigation::Payloads cache = handmade_world().payloads();
    Navigator nav;
};

TEST_F(NavigatorScenario, ClockDaysAndDeadlines) {
    const std::vector<Body> before = nav.bodies;
    EXPECT_EQ(nav.date_text(), "1-Jan-3250 12:00:00");
    EXPECT_EQ(nav.date_at(43200.0 + 3 * 86400.0), "5-Jan-3250 00:00:00");
    // Under a second since the last generation: nothing is regenerated.
    nav.advance(cache, 0.02);
    EXPECT_EQ(nav.generated_at, 0.0);
    EXPECT_EQ(nav.bodies, before);

    ASSERT_TRUE(nav.market(cache, kStation).ok());
    nav.deadlines = {{.contract = 7, .day = 2}, {.contract = 8, .day = 5}};
    Navigator ticked = nav;

    // Hours across three midnights through `advance`, which drops its day records.
    for (int hour = 0; hour < 3 * 24 + 1; ++hour) nav.advance(cache, 3600.0);
    EXPECT_EQ(nav.generated_at, nav.clock);
    EXPECT_NE(nav.bodies[kStation].position, before[kStation].position) << "the station followed its orbit";
    EXPECT_EQ(nav.crossed, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(nav.calendar_day, 3u);
    EXPECT_EQ(nav.deadlines, (std::vector<Deadline>{{.contract = 8, .day = 5}}));
    EXPECT_EQ(nav.expired, (std::vector<Deadline>{{.contract = 7, .day = 2}}));

    // The same three days from the tick itself.
    ticked.clock = 3 * 86400.0 + 100.0;
    const auto days = ticked.tick_days(cache);
    ASSERT_EQ(days.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(days[i].day, i + 1);
        EXPECT_EQ(days[i].markets_updated, 1u) << "the live market, day " << i + 1;
        EXPECT_EQ(days[i].expired, i == 1 ? std::vector<std::uint32_t>{7} : std::vector<std::uint32_t>{}) << i + 1;
    }
    EXPECT_TRUE(ticked.tick_days(cache).empty()) << "no day twice";
    // Both roads bring the market to day 3 alike.
    const StationKey key{.code = kHandmade, .station = kStation};
    EXPECT_EQ(ticked.markets.at(key), nav.markets.at(key));

    // A clock moved back regenerates at once, and ticks nothing.
    nav.advance(cache, -0.5);
    EXPECT_EQ(nav.generated_at, nav.clock);
    EXPECT_EQ(nav.crossed.size(), 3u);
}

TEST_F(NavigatorScenario, MarketsComeForwardDayByDay) {
    const auto day0 = nav.market(cache, kStation);
    ASSERT_TRUE(day0.ok()) << day0.error().text;
    const StationKey key{.code = kHandmade, .station = kStation};
    ASSERT_TRUE(nav.markets.contains(key));
    EXPECT_EQ(nav.markets.at(key).day, 0u);

    // Generated from the words a peek uses, then stepped once a day by the same generator.
    const auto tables = nav.market_tables();
    ASSERT_TRUE(tables.has_value());
    const auto trade = nav.conditions(cache);
    ASSERT_TRUE(trade.ok());
    orv_core::RandomState rng{kHandmade ^ 0x4D41524Bu, 3u * 0x9E3779B9u};
    auto expected = orv_core::market::Market::generate(*tables, trade->inputs(), rng);
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(*day0, *expected);

    // Asked again the same day: no update.
    EXPECT_EQ(*nav.market(cache, kStation), *day0);
    nav.clock = 3 * 86400.0;
    const auto day3 = nav.market(cache, kStation);
    ASSERT_TRUE(day3.ok());
    for (int d = 0; d < 3; ++d) ASSERT_TRUE(expected->daily(*tables, trade->inputs(), rng).ok());
    EXPECT_EQ(*day3, *expected) << "three daily updates";
    EXPECT_EQ(nav.markets.at(key).day, 3u);

    // A saved market is used once; a live one is never replaced by a saved one.
    SavedMarket saved{.prices = {11, 12}, .stock = {21, 22, 23}, .day = 3, .random = {1, 2}};
    nav.saved_markets[{.code = kHandmade, .station = 1}] = saved;
    nav.saved_markets[key] = saved;
    const auto restored = nav.market(cache, 1);
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored->goods[1].price, 12);
    EXPECT_EQ(restored->goods[1].availability, 22);
    EXPECT_EQ(restored->goods[2].price, 0) << "the shorter list decides";
    EXPECT_FALSE(nav.saved_markets.contains({.code = kHandmade, .station = 1}));
    EXPECT_EQ(*nav.market(cache, kStation), *day3);
    EXPECT_FALSE(nav.saved_markets.contains(key));

    // The day-3 market saved and asked for again later: kMarketAbsence days on it comes
    // forward a day at a time; a day more, and it is made anew as a market never seen is.
    SavedMarket kept{.prices = {}, .stock = {}, .day = 3, .random = nav.markets.at(key).random};
    for (const auto& good : day3->goods) {
        kept.stock.push_back(good.availability);
        kept.prices.push_back(good.price);
    }
    const auto asked_on = [&](std::uint32_t day, bool saved_one) {
        nav.markets.clear();
        nav.saved_markets.clear();
        if (saved_one) nav.saved_markets[key] = kept;
        nav.clock = day * 86400.0;
        const auto m = nav.market(cache, kStation);
        EXPECT_TRUE(m.ok()) << (m.ok() ? "" : m.error().text);
        return m.ok() ? *m : orv_core::market::Market{};
    };
    for (std::uint32_t d = 0; d < kMarketAbsence; ++d) ASSERT_TRUE(expected->daily(*tables, trade->inputs(), rng).ok());
    EXPECT_EQ(asked_on(3 + kMarketAbsence, true), *expected) << "brought forward";
    EXPECT_EQ(asked_on(4 + kMarketAbsence, true), asked_on(4 + kMarketAbsence, false)) << "made anew";
    EXPECT_NE(asked_on(4 + kMarketAbsence, false), *expected);

    nav.market_bytes.clear();
    const auto none = nav.market(cache, kStation);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text, "this cache has no market tables (cache v20)");
}

TEST_F(NavigatorScenario, ShipsMoveWithTheirBodies) {
    const Triple64 station = nav.bodies[kStation].position;
    const Triple64 planet = nav.bodies[1].position;
    nav.ships = {
        // Waits at the station it is anchored to.
        ship(1, Role::Shuttle, State::Hold, {station[0] + 1000, station[1], station[2]}, station),
        // Anchored nowhere: a waiting shuttle stays.
        ship(2, Role::Shuttle, State::Hold, {station[0], station[1] + 5000, station[2]}, {1, 2, 3}),
        // A trader near the planet moves with the nearest body that is not a star.
        ship(3, Role::Trader, State::Transit, {planet[0], planet[1], planet[2] - 50000000}, {7, 7, 7}),
        // Far from everything: stays.
        ship(4, Role::Pirate, State::Attack, {0, 0, 1000}, {0, 0, 0}),
    };
    const std::vector<NpcShip> before = nav.ships;
    nav.frame = 1;
    nav.advance(cache, 3600.0);
    const Triple64 station_moved = minus(nav.bodies[kStation].position, station);
    const Triple64 planet_moved = minus(nav.bodies[1].position, planet);
    ASSERT_NE(station_moved, (Triple64{0, 0, 0}));

    EXPECT_EQ(minus(nav.ships[0].position, before[0].position), station_moved);
    EXPECT_EQ(nav.ships[0].anchor, nav.bodies[kStation].position);
    EXPECT_EQ(nav.ships[1].position, before[1].position);
    EXPECT_EQ(nav.ships[1].anchor, before[1].anchor);
    const Triple64 trader_moved = minus(nav.ships[2].position, before[2].position);
    EXPECT_TRUE(trader_moved == planet_moved || trader_moved == station_moved);
    EXPECT_EQ(minus(nav.ships[2].anchor, before[2].anchor), trader_moved);
    EXPECT_EQ(nav.ships[3].position, before[3].position);
    EXPECT_EQ(nav.drift, planet_moved) << "the frame body's displacement";
}

TEST_F(NavigatorScenario, JumpIntoATestSystem) {
    EXPECT_EQ(nav.jump(cache, 99).error().text, "no such system");
    EXPECT_EQ(nav.system_index, 0u);

    nav.clock = 5000.0;
    nav.target = 1;
    nav.locked = 2;
    nav.ship_lock = 4;
    nav.missile_lock = 4;
    nav.docked = kStation;
    nav.frame = 1;
    nav.drift = {1, 2, 3};
    nav.destination = Destination{.code = 1, .position = {}};
    nav.skips = 9;
    nav.traffic_carry = 0.5;
    nav.altitude = 3;
    nav.legal.chase = 2;
    nav.legal.wanted = true;
    nav.legal.alert = true;
    nav.legal.illegal_fire = true;
    nav.legal.fines[1] = 500;
    nav.crossed = {1};
    nav.player_at = {0, 0, 0};
    NpcShip pirate = ship(4, Role::Pirate, State::Attack, {1000, 0, 0}, {});
    pirate.hostile = true;
    nav.ships = {pirate};
    const auto following = orv_core::npc::persist(nav.ships, nav.player_at);
    ASSERT_EQ(following.size(), 1u);
    ASSERT_TRUE(nav.market(cache, kStation).ok());
    nav.starport(kStation);

    const std::size_t test3 = 3;
    const auto arrival = nav.jump(cache, test3);
    ASSERT_TRUE(arrival.ok()) << arrival.error().text;
    EXPECT_EQ(nav.system_index, test3);
    EXPECT_EQ(nav.world_epoch, 5000.0);
    EXPECT_EQ(nav.generated_at, 5000.0);
    EXPECT_EQ(*arrival, arrival_point(nav.bodies));
    EXPECT_EQ(nav.player_at, *arrival);
    for (const auto& cleared : {nav.target, nav.locked, nav.docked, nav.frame})
        EXPECT_FALSE(cleared.has_value());
    EXPECT_FALSE(nav.ship_lock || nav.missile_lock || nav.destination);
    EXPECT_EQ(nav.drift, (Triple64{0, 0, 0}));
    EXPECT_EQ(nav.skips, 0u);
    EXPECT_EQ(nav.traffic_carry, 0.0);
    EXPECT_EQ(nav.altitude, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(nav.legal.chase, 0);
    EXPECT_FALSE(nav.legal.wanted || nav.legal.alert || nav.legal.illegal_fire);
    EXPECT_EQ(nav.legal.fines[1], 500u) << "fines are kept";
    EXPECT_EQ(nav.crossed, std::vector<std::uint32_t>{1});
    EXPECT_EQ(nav.pursuers, following);
    EXPECT_TRUE(nav.ships.empty());
    EXPECT_TRUE(nav.markets.empty());
    EXPECT_TRUE(nav.traffic.empty());
    const std::uint32_t code = nav.entries[test3].code;
    EXPECT_NE(code, kHandmade);
    EXPECT_EQ(nav.traffic_random,
              (orv_core::RandomState{code ^ 0x6d5f1b00u, orv_core::fixed::rotl32(code, 13) ^ 0x00d05700u}));

    // A generation that fails keeps the new index and epoch with the old bodies.
    const std::vector<Body> bodies = nav.bodies;
    auto broken = handmade_world().payloads();
    broken.remove("base:text/names");
    nav.clock = 6000.0;
    const auto failed = nav.jump(broken, 0);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, "no name text");
    EXPECT_EQ(nav.system_index, 0u);
    EXPECT_EQ(nav.world_epoch, 6000.0);
    EXPECT_EQ(nav.bodies, bodies);
}

TEST_F(NavigatorScenario, DestinationEntries) {
    const auto none = nav.hyperspace_to_destination_with(cache, 0);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text, "No hyperspace destination: choose a system on the map.");

    // The jump itself is refused here (no drive is fitted); the entry is found or made.
    const std::size_t known = nav.entries.size();
    nav.destination = Destination{.code = nav.entries[2].code, .position = {}};
    EXPECT_EQ(nav.hyperspace_to_destination_with(cache, 0).error().text, "No hyperdrive data for this ship or system.");
    EXPECT_EQ(nav.entries.size(), known);
    // A system outside the list is made and appended.
    const std::uint32_t fresh = 5 | 5 << 13;
    nav.destination = Destination{.code = fresh, .position = {}};
    EXPECT_FALSE(nav.hyperspace_to_destination_with(cache, 0).ok());
    ASSERT_EQ(nav.entries.size(), known + 1);
    EXPECT_EQ(nav.entries.back().code, fresh);
}

TEST_F(NavigatorScenario, StationPointProfileAndFine) {
    // In front of the docked station's port, two port radii and 2,000,000 beyond it.
    const auto point = nav.station();
    ASSERT_TRUE(point.has_value());
    const auto port_of = nav.port_for(nav.bodies[kStation]);
    ASSERT_TRUE(port_of.has_value());
    EXPECT_EQ(point->second, port_of->point(2.0 * port_of->radius + port_of->distance + 2000000.0));

    Navigator surface;
    Body port;
    port.kind = Kind::Starport;
    port.radius = 1000000;
    port.name = "Quarry Gate";
    Body orbital = port;
    orbital.kind = Kind::Station;
    orbital.name = "High Ring";
    surface.bodies = {port};
    EXPECT_EQ(surface.station(), (std::pair<std::string, Triple64>{"Quarry Gate", {0, 0, -154500000}}));
    surface.bodies = {port, orbital};
    EXPECT_EQ(surface.station()->first, "High Ring") << "an orbital station before a starport";
    // Every Station has a port: its radius, a quarter radius deep, along its z axis.
    orbital.axes[2] = {0.0, 0.0, 1.0};
    surface.bodies = {orbital};
    EXPECT_EQ(surface.station()->second, (Triple64{0, 0, 4250000}));
    surface.bodies.clear();
    EXPECT_FALSE(surface.station().has_value());

    nav.allegiance = 8;
    nav.legal.fines[2] = 4321;
    EXPECT_EQ(nav.fine_here(), 4321u);
    nav.career.medals = 1;
    const auto profile = nav.profile("Ilse Varro");
    EXPECT_EQ(profile.name, "Ilse Varro");
    EXPECT_EQ(profile.ship_name, nav.entries[0].name);
    EXPECT_EQ(profile.slot, 8u);
    EXPECT_EQ(profile.medals.size(), 1u);

    const auto destinations = nav.offers_destinations(cache);
    ASSERT_EQ(destinations.size(), nav.entries.size());
    EXPECT_EQ(destinations[3].code, nav.entries[3].code);
    EXPECT_EQ(destinations[3].name, "Test-3");
}

}  // namespace
