/*
 * Checks how a navigator fills a system with ships, from the plan of who parks where to the final
 * numbered list. Restored pursuers go in front of new ships, serials are dealt from zero, and
 * parked ships claim bays in the per-station ports under a key made from their serial, so ship
 * list and ports must agree. The system number kept in spawned makes a repeated spawn do nothing
 * until a respawn is asked for.
 */
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/spawn_world.hpp"

#include "support/navigation/traffic_system.hpp"
#include "support/npc/ships.hpp"
#include "support/npc/spawn_world.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace orvane::navigation {
namespace {

using orv_core::npc::NpcShip;
using orv_core::npc::State;
using orv_test::navigation::traffic_cache;
using orv_test::navigation::traffic_navigator;

const Triple64 kPlayer{4'000'000'000, 90'000'000, 0};
const orv_core::npc::Vector kForward{0, 0, 1};

NpcShip ship(std::uint32_t id, State state, std::optional<std::uint64_t> station = std::nullopt) {
    NpcShip s;
    s.id = id;
    s.state = state;
    s.station = station;
    s.name = "Ship";
    return s;
}

// Three pursuers and 40 new ships make 43, two over the cap, so new ships 38 and 39 fall off the
// end while the pursuers stay.
TEST(NumberedAfter, PursuersFirstMadeShipsAfterAndAtMost41) {
    std::vector<NpcShip> restored{ship(0, State::Attack), ship(1, State::Attack), ship(2, State::Attack)};
    std::vector<NpcShip> made;
    for (std::uint32_t k = 0; k < 40; ++k) {
        made.push_back(ship(k, State::Transit));
        if (k > 0) made.back().leader = 0;
    }
    const auto list = numbered_after(restored, made);
    ASSERT_EQ(list.size(), 41u);
    for (std::uint32_t k = 0; k < 41; ++k) EXPECT_EQ(list[k].id, k);
    EXPECT_EQ(list[3].state, State::Transit);
    // Slot 40 holds new ship 37. Its leader 0 meant the first new ship, which now sits at 0 + 3 =
    // 3; left at 0 it would follow a pursuer.
    EXPECT_EQ(list[40].leader, std::optional<std::uint32_t>(3));
    EXPECT_EQ(numbered_after({}, made).size(), 40u);
}

TEST(SpawnTraffic, FillsTheSystemOnceAndClearsTheBattleState) {
    auto cache = traffic_cache();
    Navigator nav = traffic_navigator();
    // Both start out filled, or the checks that the spawn clears them would pass without any
    // clearing.
    nav.ship_lock = 7;
    nav.contract_spawned = {5};
    ASSERT_TRUE(nav.spawn_traffic(cache, orv_test::npc::fake_specs(), kPlayer, kForward));
    EXPECT_EQ(nav.spawned, std::optional<std::size_t>(0));
    EXPECT_EQ(nav.boards_entered, std::optional<std::size_t>(0));
    EXPECT_FALSE(nav.ship_lock.has_value());
    EXPECT_TRUE(nav.contract_spawned.empty());
    EXPECT_EQ(nav.player_at, kPlayer);
    std::set<std::uint32_t> serials;
    for (const NpcShip& s : nav.ships) serials.insert(s.id);
    // A set drops duplicates, so equal sizes mean no serial is used twice; a shared serial would
    // also mean a shared bay key.
    EXPECT_EQ(serials.size(), nav.ships.size());
    // Every parked ship holds a bay of its station.
    for (const NpcShip& s : nav.ships) {
        if (s.state != State::Docked) continue;
        ASSERT_TRUE(s.bay.has_value());
        EXPECT_EQ(nav.traffic.at(static_cast<std::size_t>(*s.station)).bay_of(bay_key(s.id)), s.bay);
    }

    // A second spawn for the same system changes nothing.
    const auto ships = nav.ships;
    // An unchanged random state shows that the refused spawn draws no numbers, so asking again
    // cannot alter later results.
    const auto random = nav.random;
    const auto boards = nav.boards;
    EXPECT_FALSE(nav.spawn_traffic(cache, orv_test::npc::fake_specs(), kPlayer, kForward));
    EXPECT_EQ(nav.ships, ships);
    EXPECT_EQ(nav.random, random);
    EXPECT_EQ(nav.boards, boards);

    // A respawn makes the system's traffic again.
    EXPECT_TRUE(nav.respawn_traffic(cache, orv_test::npc::fake_specs(), kPlayer, kForward));
    // The system number is the same, yet the random state moves on: a respawn is not stopped by
    // the check that refused the second spawn.
    EXPECT_NE(nav.random, random);
}

TEST(SpawnTraffic, MissingTables) {
    {  // Without system tables nothing changes.
        auto cache = traffic_cache();
        cache.drop_payload("base:world/system-tables");
        Navigator nav = traffic_navigator();
        const Navigator before = traffic_navigator();
        EXPECT_FALSE(nav.spawn_traffic(cache, orv_test::npc::fake_specs(), kPlayer, kForward));
        EXPECT_EQ(nav.random, before.random);
        EXPECT_FALSE(nav.spawned.has_value());
        EXPECT_TRUE(nav.ships.empty());
        EXPECT_TRUE(nav.boards.empty());
    }
    {  // Without galaxy tables the direct spawn runs (and no boards are made).
        auto cache = traffic_cache();
        cache.drop_payload("base:world/galaxy-tables");
        Navigator nav = traffic_navigator();
        EXPECT_TRUE(nav.spawn_traffic(cache, orv_test::npc::fake_specs(), kPlayer, kForward));
        EXPECT_FALSE(nav.ships.empty());
        EXPECT_TRUE(nav.boards.empty());
        EXPECT_EQ(nav.spawned, std::optional<std::size_t>(0));
    }
}

TEST(SpawnTraffic, PursuersOpenTheList) {
    auto cache = traffic_cache();
    Navigator nav = traffic_navigator();
    nav.ships = {ship(0, State::Attack)};
    nav.ships[0].hostile = true;
    nav.ships[0].position = kPlayer;
    nav.pursuers = orv_core::npc::persist(nav.ships, kPlayer);
    // Two copies of one record cannot both keep its serial, so the 0 and 1 expected below come
    // from numbering by place in the list.
    nav.pursuers.push_back(nav.pursuers.front());
    nav.ships.clear();
    ASSERT_EQ(nav.pursuers.size(), 2u);
    ASSERT_TRUE(nav.spawn_traffic(cache, orv_test::npc::fake_specs(), kPlayer, kForward));
    EXPECT_TRUE(nav.pursuers.empty());
    ASSERT_GT(nav.ships.size(), 2u);
    EXPECT_EQ(nav.ships[0].id, 0u);
    EXPECT_EQ(nav.ships[1].id, 1u);
    EXPECT_TRUE(nav.ships[0].hostile);
    for (std::size_t k = 2; k < nav.ships.size(); ++k) EXPECT_GE(nav.ships[k].id, 2u);
}

// Removal closes the gaps but keeps order and serials, leaving 0, 1, 4 and 5. Unlike
// numbered_after, nothing is renumbered here, which matters because bays are held under the
// serial.
TEST(OccupyStationBays, ParkedShipsTakeBaysOrLeave) {
    Navigator nav = traffic_navigator();
    nav.traffic.insert_or_assign(2, orv_core::traffic::Starport(1));  // bays 0 and 1
    std::vector<NpcShip> list{
        ship(0, State::Docked, 2), ship(1, State::Docked, 2),
        ship(2, State::Docked, 2),  // no free bay: removed
        ship(3, State::Docked, 1),  // a planet: removed
        ship(4, State::Transit, 2),  // not parked: unchanged
        ship(5, State::Docked),      // no station: unchanged
    };
    // Taking a bay starts the dock timer from dock_span: 500 is used as it is, -3 is raised to 0.
    // The old dock_retry of 2 goes back to 0.
    list[0].dock_span = 500;
    list[1].dock_span = -3;
    list[1].dock_retry = 2;
    nav.occupy_station_bays(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].id, 0u);
    EXPECT_EQ(list[1].id, 1u);
    EXPECT_EQ(list[2].id, 4u);
    EXPECT_EQ(list[3].id, 5u);
    EXPECT_EQ(list[0].bay, std::optional<std::uint16_t>(1));  // bays are given from the top
    EXPECT_EQ(list[1].bay, std::optional<std::uint16_t>(0));
    EXPECT_EQ(list[0].dock_timer, 500.0);
    EXPECT_EQ(list[1].dock_timer, 0.0);
    EXPECT_EQ(list[1].dock_retry, 0.0);
    EXPECT_FALSE(list[2].bay.has_value());
    // A bay given holds the clearance too; a parked ship keeps none.
    const auto& port = nav.traffic.at(2);
    EXPECT_EQ(port.mode, 0);
    EXPECT_EQ(port.current, 0);
    EXPECT_EQ(port.timeout, 0);
}

TEST(PlanTraffic, TheDockedPlaceCountsOneBay) {
    auto cache = traffic_cache();
    Navigator nav = traffic_navigator();
    // This value and the anchor numbers count differently: docked 3 is the place that shows up as
    // anchor 1 in the expected map.
    nav.docked = 3;
    bool built = nav.with_spawn_world(cache, [&](const orv_core::spawn::Context& context) {
        EXPECT_EQ(context.station_count, 3u);
        EXPECT_EQ(context.places, (std::vector<std::uint32_t>{0, 1, 2}));
        const auto hull = context.spec(30);
        ASSERT_TRUE(hull.has_value());
        EXPECT_EQ(hull->mass, 100);
        // Bay count 3 takes four ships, the docked place three: the most any plan parks.
        std::map<std::uint32_t, std::uint32_t> most;
        for (std::uint32_t n = 0; n < 60; ++n) {
            // The unsigned product wraps and gives each run a different first word; n + 1 keeps
            // the second word above zero, so the state is not all zero even at n = 0.
            orv_core::RandomState rng{n * 0x9E3779B9u, n + 1};
            std::map<std::uint32_t, std::uint32_t> count;
            for (const auto& s : nav.plan_traffic(context, 0, 3, rng))
                if (s.entry == orv_core::spawn::Entry::Docked) ++count[s.anchor];
            // A new anchor starts at 0, so the maximum builds up over the 60 plans. The exact
            // comparison below then needs each limit to be reached at least once and never passed.
            for (const auto& [anchor, n_docked] : count) most[anchor] = std::max(most[anchor], n_docked);
        }
        EXPECT_EQ(most, (std::map<std::uint32_t, std::uint32_t>{{0, 4}, {1, 3}, {2, 4}}));
    });
    EXPECT_TRUE(built);
    cache.drop_payload("base:ship/stats");
    // Without ship stats the callback must not run at all, which the false result alone would not
    // show.
    EXPECT_FALSE(nav.with_spawn_world(cache, [](const orv_core::spawn::Context&) { FAIL(); }));
}

}  // namespace
}  // namespace orvane::navigation
